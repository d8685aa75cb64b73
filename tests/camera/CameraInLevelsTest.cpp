// The camera in the authored levels: one "GameCamera" rig per level follows the fighter, the wave being
// fought holds it at its area until the wave is cleared, the variant's style is the one applied, and the
// level's end in slow motion hands the next level the normal time scale, also when the game is paused
// meanwhile.
#include <gtest/gtest.h>

#include "camera/CamSlowMotionDelay.h"
#include "camera/CameraFollow.h"
#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyWaveSystem.h"
#include "game/GameManager.h"
#include "game/LevelData.h"
#include "game/LevelFixture.h"
#include "platform/content/Content.h"
#include "platform/physics/BoxCollider.h"

using namespace kb;

namespace {

class LevelCamera : public test::LevelFixture {
 protected:
  /// Loads a level scene with the variant `variant` active and lets it start.
  void startLevel(const char* scene, int variant = 0) {
    std::shared_ptr<LevelData> data = Content::of(w()).loadData<LevelData>("LevelData");
    ASSERT_TRUE(data);
    data->gameSelect = variant;
    ASSERT_TRUE(loadScene(w(), scene));
    run(3);
    rig = CameraFollow::instance.get();
    ASSERT_NE(rig, nullptr);
  }
  Vec3 rigPos() { return rig->transform().position(); }
  /// A stand-in for the fighter far towards screen-right, so only the limits hold the rig.
  void followFarScreenRight() {
    SceneObject& probe = spawn("Probe");
    probe.transform().setPosition(Vec3(rig->MaxRight - 50.0f, 0, 0));
    rig->target = &probe;
  }
  void clearCurrentWave() {
    EnemyWaveSystem& waves = *EnemyWaveSystem::instance;
    const int wave = waves.currentWave;
    if (wave > 0) {
      // The next wave starts when the fighter walks into the cleared wave's gate.
      const int started = eventCount("waveStarted");
      BoxCollider* gate = waves.EnemyWaves[static_cast<std::size_t>(wave - 1)].AreaCollider.get();
      SceneObject* fighter = w().findWithTag("Player");
      ASSERT_TRUE(gate && fighter);
      fighter->transform().setPosition(Vec3(gate->transform().transformPoint(gate->centre).x, 0, 0));
      for (int i = 0; i < 120 && eventCount("waveStarted") == started; ++i) run(1);
      ASSERT_EQ(eventCount("waveStarted"), started + 1);
    }
    // A copy: each death takes its enemy off the wave's list.
    const std::vector<Ref<SceneObject>> enemies = waves.EnemyWaves[static_cast<std::size_t>(wave)].EnemyList;
    for (const Ref<SceneObject>& e : enemies)
      if (auto* h = e ? e->getComponent<HealthSystem>() : nullptr) {
        h->invulnerable = false;
        h->SubstractHealth(100000);
      }
    for (int i = 0; i < 600 && waves.currentWave == wave; ++i) run(1);
    ASSERT_EQ(waves.currentWave, wave + 1);
  }
  CameraFollow* rig = nullptr;
};

TEST_F(LevelCamera, EveryLevelFollowsTheFighterWithOneGameCameraRig) {
  std::shared_ptr<LevelData> data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  const std::vector<std::string> scenes = data->mapData;
  ASSERT_GE(scenes.size(), 30u);
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    startLevel(scene.c_str());
    EXPECT_EQ(w().findComponents<CameraFollow>().size(), 1u);
    EXPECT_EQ(rig->object().name(), "GameCamera");
    SceneObject* fighter = w().findWithTag("Player");
    ASSERT_NE(fighter, nullptr);
    EXPECT_EQ(rig->target.get(), fighter);
    SceneObject* cam = GameLinks::mainCameraObject(w());
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->transform().parent(), &rig->transform());
    EXPECT_NE(cam->getComponent<CamSlowMotionDelay>(), nullptr);
    EXPECT_TRUE(rig->UseWaveAreaCollider);
    EXPECT_LT(rig->MaxRight, rig->MinLeft);
    runSeconds(2.0);
    EXPECT_NEAR(rigPos().x, std::clamp(fighter->transform().position().x, rig->MaxRight, rig->MinLeft), 0.3f);
  }
}

TEST_F(LevelCamera, TheWaveBeingFoughtHoldsTheCameraAtItsAreaUntilItIsCleared) {
  startLevel("Level1");
  EnemyWaveSystem& waves = *EnemyWaveSystem::instance;
  ASSERT_GE(waves.EnemyWaves.size(), 2u);
  followFarScreenRight();
  float previous = rig->MinLeft;
  for (std::size_t wave = 0; wave + 1 < waves.EnemyWaves.size(); ++wave) {
    SCOPED_TRACE(testing::Message() << "wave " << wave + 1);
    BoxCollider* area = waves.currentAreaCollider();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(rig->CurrentAreaCollider.get(), area);
    const float limit = area->transform().transformPoint(area->centre).x + rig->AreaColliderViewOffset;
    runSeconds(4.0);
    EXPECT_NEAR(rigPos().x, limit, 1e-3f);
    EXPECT_LT(limit, previous) << "each wave's area lies further screen-right";
    previous = limit;
    clearCurrentWave();
  }
}

TEST_F(LevelCamera, EachVariantsStyleIsTheOneTheRigFollowsIn) {
  // Variant 0: the normal style turns the rig to its view angle every frame.
  startLevel("Level1", 0);
  ASSERT_EQ(GameManager::instance->CameraPos, CameraFollow::kNormalStyle);
  rig->transform().setRotation(identityQuat());
  run(1);
  EXPECT_NEAR(rig->transform().forward().y, -std::sin(rig->viewAngle * kDegToRad), 1e-4f);
  SceneObject* fighter = w().findWithTag("Player");
  ASSERT_NE(fighter, nullptr);
  EXPECT_NEAR(rigPos().y, fighter->transform().position().y - rig->heightOffset, 0.2f);

  // Variant 1: the pick-up style keeps the rotation the level start gave the rig and sits higher.
  startLevel("Level1", 1);
  ASSERT_EQ(GameManager::instance->CameraPos, CameraFollow::kPickupStyle);
  SceneObject* point = GameManager::instance->trsCamera_PG.get();
  ASSERT_NE(point, nullptr);
  runSeconds(2.0);
  EXPECT_NEAR(std::abs(glm::dot(rig->transform().rotation(), point->transform().rotation())), 1.0f, 1e-5f);
  fighter = w().findWithTag("Player");
  ASSERT_NE(fighter, nullptr);
  EXPECT_NEAR(rigPos().y, fighter->transform().position().y - rig->heightOffset + rig->heightOffset_PG, 0.2f);

  // Any other value leaves the rig where it is.
  GameManager::instance->CameraPos = 2;
  const Vec3 still = rigPos();
  followFarScreenRight();
  runSeconds(1.0);
  EXPECT_EQ(rigPos(), still);
}

TEST_F(LevelCamera, TheLevelsEndInSlowMotionHandsTheNextLevelTheNormalTimeScale) {
  struct Case {
    const char* what;
    bool pauseMeanwhile;
  };
  for (Case c : {Case{"straight through", false}, Case{"paused during the slow motion", true}}) {
    SCOPED_TRACE(c.what);
    startLevel("Level1");
    GameManager& gm = *GameManager::instance;
    ASSERT_TRUE(gm.activateSlowMotionOnLastHit) << "as the level ships";
    ASSERT_TRUE(gm.loadNewLevel);
    const std::string next = gm.Name_NextLevel;
    // The wave system runs the sequence when the last wave is cleared.
    EnemyWaveSystem::instance->startRoutine(gm.LevelComplete());
    EXPECT_FLOAT_EQ(w().clock().timeScale(), 0.2f);
    if (c.pauseMeanwhile) {
      runSeconds(0.5);
      w().clock().setTimeScale(0.0f);  // the pause panel froze the game
      runSeconds(3.0);
      EXPECT_FLOAT_EQ(w().clock().timeScale(), 0.0f) << "the slow motion's end does not unpause";
      EXPECT_EQ(w().sceneName(), "Level1");
      w().clock().setTimeScale(1.0f);  // resumed
    }
    runSeconds(1.5);
    EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
    for (int i = 0; i < 600 && w().sceneName() != next; ++i) run(1);
    EXPECT_EQ(w().sceneName(), next);
    EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
  }
}

TEST_F(LevelCamera, EveryLevelEndsInSlowMotionAndTheLastBlowOfLevelOneStartsIt) {
  std::shared_ptr<LevelData> data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  const std::vector<std::string> scenes = data->mapData;
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    startLevel(scene.c_str());
    ASSERT_NE(GameManager::instance.get(), nullptr);
    EXPECT_TRUE(GameManager::instance->activateSlowMotionOnLastHit);
    EXPECT_GT(GameManager::instance->effectDuration, 0.0f);
    EXPECT_NE(GameLinks::onMainCamera<CamSlowMotionDelay>(w()), nullptr) << "the camera that plays it";
  }

  // Level 1 fought to its end: the blow that clears the last wave slows the game at once, and the
  // next level loads effectDuration + 2 s of game time later, at the normal time scale.
  startLevel("Level1");
  GameManager& gm = *GameManager::instance;
  const float slow = GameLinks::onMainCamera<CamSlowMotionDelay>(w())->slowMotionTimeScale;
  const std::string next = gm.Name_NextLevel;
  const float duration = gm.effectDuration;  // the manager goes with its scene
  const std::size_t waves = EnemyWaveSystem::instance->EnemyWaves.size();
  for (std::size_t i = 0; i + 1 < waves; ++i) clearCurrentWave();
  ASSERT_EQ(eventCount("levelComplete"), 0);
  clearCurrentWave();  // returns on the frame the last wave is cleared
  for (int i = 0; i < 3 && eventCount("levelComplete") == 0; ++i) run(1);  // the sequence starts
  ASSERT_EQ(eventCount("levelComplete"), 1);
  EXPECT_FLOAT_EQ(w().clock().timeScale(), slow) << "the last blow plays in slow motion";
  const double completeAt = w().clock().gameTime();
  for (int i = 0; i < 60 * 20 && w().sceneName() != next; ++i) run(1);
  ASSERT_EQ(w().sceneName(), next);
  EXPECT_NEAR(w().clock().gameTime() - completeAt, duration + 2.0, 0.1);
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);

  // The fighter dying in the slow motion (a pit, a last thrown blow) does not leave the game slowed.
  startLevel("Level1");
  EnemyWaveSystem::instance->startRoutineOn(GameManager::instance->object(),
                                            GameManager::instance->LevelComplete());
  run(2);
  ASSERT_FLOAT_EQ(w().clock().timeScale(), slow);
  SceneObject* hero = w().findWithTag("Player");
  ASSERT_NE(hero, nullptr);
  hero->getComponent<HealthSystem>()->SubstractHealth(100000);
  runSeconds(2.0);
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
}

}  // namespace
