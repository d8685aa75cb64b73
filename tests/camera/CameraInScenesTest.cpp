// The camera rig in the authored scenes: the Arena and the Sandbox follow with the "GameCamera" rig, and
// the fight reaches its shake and slow motion through the main camera.
#include <gtest/gtest.h>

#include "camera/CamShake.h"
#include "camera/CamSlowMotionDelay.h"
#include "camera/CameraFollow.h"
#include "combat/DamageObject.h"
#include "combat/GameLinks.h"
#include "enemies/EnemyAI.h"
#include "platform/content/SceneLoader.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class CameraScene : public test::HeadlessWorld {};

TEST_F(CameraScene, TheArenaAndSandboxFollowWithTheGameCameraRig) {
  for (const char* scene : {"Arena", "Sandbox"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(loadScene(w(), scene));
    step(2);
    CameraFollow* rig = CameraFollow::instance.get();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->object().name(), "GameCamera");
    ASSERT_NE(rig->target.get(), nullptr);
    EXPECT_EQ(rig->target->tag(), "Player");
    SceneObject* cam = GameLinks::mainCameraObject(w());
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->transform().parent(), &rig->transform());
    EXPECT_NE(GameLinks::onMainCamera<CamShake>(w()), nullptr);
    EXPECT_NE(GameLinks::onMainCamera<CamSlowMotionDelay>(w()), nullptr);
    // The fighter walks off towards the screen-left end; the rig follows up to its limit.
    rig->target->transform().setPosition(Vec3(30, 0, 0));
    simulate(0.2);
    const float limit = rig->MinLeft;
    rig->target->transform().setPosition(Vec3(limit + 30, 0, 0));
    simulate(4.0);
    EXPECT_NEAR(rig->transform().position().x, limit, 1e-3f);
  }
}

TEST_F(CameraScene, WithoutTheEffectOnTheMainCameraTheCallIsSkippedWithOneLinePerScene) {
  w().setScene("NoCamera", -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GameLinks::onMainCamera<CamShake>(w()), nullptr);
  EXPECT_EQ(logs.count("has no CamShake in scene 'NoCamera'"), 1) << logs.text();
  EXPECT_EQ(GameLinks::onMainCamera<CamSlowMotionDelay>(w()), nullptr);
  EXPECT_EQ(logs.count("has no CamSlowMotionDelay in scene 'NoCamera'"), 1) << logs.text();
  w().setScene("StillNoCamera", -1);
  EXPECT_EQ(GameLinks::onMainCamera<CamShake>(w()), nullptr);
  EXPECT_EQ(logs.count("has no CamShake in scene 'StillNoCamera'"), 1) << logs.text();
}

// The Arena as the game loads it: blows between the real fighter and a real enemy reach the main camera.
class ArenaCamera : public test::HeadlessWorld {
 protected:
  ArenaCamera() {
    InputManager::clearStaticState();  // before the scene: the fighter subscribes to the input events
    EXPECT_TRUE(loadScene(w(), "Arena"));
    step(30);  // past the fighter's first hit threshold
    hero = PlayerCombat::instance.get();
    shake = GameLinks::onMainCamera<CamShake>(w());
    slow = GameLinks::onMainCamera<CamSlowMotionDelay>(w());
    auto enemies = w().findComponents<EnemyAI>();
    if (!enemies.empty()) enemy = enemies.front();
    if (enemy) enemy->defendChance = 0.0f;
  }
  Vec3 shakeOffset() { return shake->transform().localPosition(); }
  /// Frames until the camera has been off its rest pose and back (at most two seconds).
  bool shookAndSettled() {
    bool moved = false;
    for (int i = 0; i < 120; ++i) {
      step();
      moved = moved || shakeOffset() != Vec3(0.0f);
      if (moved && shake->runningRoutineCount() == 0) return shakeOffset() == Vec3(0.0f);
    }
    return false;
  }
  PlayerCombat* hero = nullptr;
  EnemyAI* enemy = nullptr;
  CamShake* shake = nullptr;
  CamSlowMotionDelay* slow = nullptr;
};

TEST_F(ArenaCamera, ABlowOnTheFighterShakesTheCamera) {
  ASSERT_TRUE(hero && enemy && shake);
  DamageObject jab(4, &enemy->object());
  hero->Hit(jab);
  EXPECT_TRUE(shookAndSettled());
}

TEST_F(ArenaCamera, TheFightersKickFinisherShakesAndSlowsTheFightThenTimeRunsOn) {
  ASSERT_TRUE(hero && enemy && shake && slow);
  // The kick chain's last blow is marked for slow motion in the fighter's content.
  ASSERT_GE(hero->KickCombo.size(), 2u);
  ASSERT_TRUE(hero->KickCombo.back().slowMotionEffect);
  ASSERT_FALSE(hero->KickCombo.front().slowMotionEffect);
  for (EnemyAI* other : w().findComponents<EnemyAI>())
    if (other != enemy) w().destroyNow(other->object());
  // One enemy just screen-right of the fighter, who faces it and kicks twice.
  const Vec3 at = hero->transform().position();
  enemy->transform().setPosition(at + Vec3(-0.9f, 0.0f, 0.0f));
  hero->currentDirection = DIRECTION::Right;
  hero->TurnToDir(DIRECTION::Right);
  step();
  bool shook = false;
  int slowFrames = 0;
  for (int i = 0; i < 90; ++i) {
    if (i % 9 == 0) InputManager::CombatInputEvent(INPUTACTION::KICK);
    step();
    shook = shook || shakeOffset() != Vec3(0.0f);
    if (w().clock().timeScale() < 1.0f) {
      EXPECT_FLOAT_EQ(w().clock().timeScale(), 0.2f);
      ++slowFrames;
    }
  }
  EXPECT_TRUE(shook);
  EXPECT_EQ(slowFrames, 12) << "0.2 real seconds of slow motion per finisher";
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
  EXPECT_EQ(logs.count("its effect is skipped"), 0) << logs.text();
}

TEST_F(ArenaCamera, AJumpKickStrikeShakesWithTheBlowAndTheKnockedDownEnemyLandsWithAnother) {
  ASSERT_TRUE(hero && enemy && shake);
  for (EnemyAI* other : w().findComponents<EnemyAI>())
    if (other != enemy) w().destroyNow(other->object());
  enemy->transform().setPosition(hero->transform().position() + Vec3(-0.9f, 0.0f, 0.0f));
  hero->currentDirection = DIRECTION::Right;
  hero->TurnToDir(DIRECTION::Right);
  step();
  InputManager::CombatInputEvent(INPUTACTION::JUMP);
  step(6);
  InputManager::CombatInputEvent(INPUTACTION::KICK);
  // Shakes started, frame by frame: the enemy's blow and the jump kick's strike start one each in the
  // same frame, the knocked-down enemy's landing a third later.
  std::vector<int> starts;
  int running = shake->runningRoutineCount();
  bool lay = false;
  for (int i = 0; i < 240; ++i) {
    step();
    lay = lay || enemy->enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
    const int now = shake->runningRoutineCount();
    if (now > running) starts.push_back(now - running);
    running = now;
  }
  ASSERT_GE(starts.size(), 2u) << "the strike, then the landing";
  EXPECT_EQ(starts[0], 2) << "the enemy's blow and the jump kick's strike";
  EXPECT_TRUE(lay) << "the jump kick knocks down";
  EXPECT_EQ(shakeOffset(), Vec3(0.0f));
}

TEST_F(ArenaCamera, AKnockdownLandingShakesTheCamera) {
  ASSERT_TRUE(hero && enemy && shake);
  DamageObject heavy(4, &enemy->object());
  heavy.knockDown = true;
  hero->Hit(heavy);
  ASSERT_TRUE(shookAndSettled()) << "the blow itself";
  // Up, down, and the landing's stronger shake.
  bool landed = false;
  for (int i = 0; i < 180 && !landed; ++i) {
    step();
    landed = shakeOffset() != Vec3(0.0f);
  }
  EXPECT_TRUE(landed);
}

TEST_F(ArenaCamera, LeavingTheSceneDuringSlowMotionStartsTheNextAtTheNormalScale) {
  ASSERT_TRUE(slow);
  slow->StartSlowMotionDelay(5.0f);
  step(5);
  ASSERT_TRUE(loadScene(w(), "Sandbox"));
  step();
  EXPECT_EQ(w().sceneName(), "Sandbox");
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
  step(400);
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
}

}  // namespace
