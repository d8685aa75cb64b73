// The two ends of a level cutting into each other in the shipped levels: a last enemy that falls after
// the fighter (with and without a revive), a death in the last seconds of a won level, a fall into a
// pit after the win, a dead fighter's body falling into a pit; and the pick-up variant's knock-down rule,
// which comes with the variant.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "LevelFixture.h"
#include "combat/HealthSystem.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/KillBox.h"
#include "game/LevelData.h"
#include "platform/ads/Advertisement.h"
#include "platform/ads/HouseAds.h"
#include "platform/content/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/UiButton.h"
#include "player/PlayerCombat.h"

using namespace kb;

namespace {

class LevelEnd : public test::LevelFixture {
 protected:
  void startLevel(const std::string& scene = "Level1", int level = 1) {
    GLOBAL_VALUE::currentLevel(level);
    GLOBAL_VALUE::levelReach(level);
    ASSERT_TRUE(loadScene(w(), scene));
    run(3);
    ASSERT_NE(EnemyWaveSystem::instance.get(), nullptr);
    ASSERT_NE(GameManager::instance.get(), nullptr);
  }
  EnemyWaveSystem& waves() { return *EnemyWaveSystem::instance; }
  void killFighter() {
    SceneObject* f = fighter();
    ASSERT_NE(f, nullptr);
    f->getComponent<HealthSystem>()->SubstractHealth(100000);
    run(1);
  }
  /// The enemies of the wave in play that are still standing.
  std::vector<HealthSystem*> standing() {
    std::vector<HealthSystem*> out;
    const auto& ws = waves().EnemyWaves;
    if (waves().currentWave >= static_cast<int>(ws.size())) return out;
    for (const auto& e : ws[static_cast<std::size_t>(waves().currentWave)].EnemyList)
      if (SceneObject* o = e.get(); o && o->activeInHierarchy())
        if (auto* h = o->getComponent<HealthSystem>(); h && h->CurrentHp > 0) out.push_back(h);
    return out;
  }
  void killWave() {
    for (HealthSystem* h : standing()) h->SubstractHealth(100000);
    run(1);
  }
  /// Clears every wave but the last, the fighter stepping through each gate that opens.
  void reachLastWave() {
    const int last = static_cast<int>(waves().EnemyWaves.size()) - 1;
    ASSERT_GE(last, 1);
    while (waves().currentWave < last) {
      const int at = waves().currentWave;
      ASSERT_FALSE(standing().empty()) << "wave " << at << " is in play";
      killWave();
      run(2);
      ASSERT_EQ(waves().currentWave, at + 1);
      BoxCollider* gate = waves().EnemyWaves[static_cast<std::size_t>(at)].AreaCollider.get();
      ASSERT_NE(gate, nullptr);
      const int started = eventCount("waveStarted");
      SceneObject* f = fighter();
      ASSERT_NE(f, nullptr);
      const Vec3 g = gate->transform().position();
      f->transform().setPosition({g.x, f->transform().position().y, g.z});
      for (int i = 0; i < 120 && eventCount("waveStarted") == started; ++i) run(1);
      ASSERT_GT(eventCount("waveStarted"), started) << "the fighter passed gate " << at;
      run(2);
    }
    ASSERT_FALSE(standing().empty()) << "the last wave is in play";
  }
  /// Starts the first level of the first variant with a pit that restarts it; returns that pit.
  KillBox* startLevelWithPit() {
    auto data = Content::of(w()).loadData<LevelData>("LevelData");
    if (!data) return nullptr;
    const auto& entries = data->myReskinJob.at(0).enemy_Level_Scene;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      pitLevel = static_cast<int>(i) + 1;
      startLevel(data->mapData.at(static_cast<std::size_t>(entries[i].sceneName)), pitLevel);
      for (KillBox* k : w().findComponents<KillBox>())
        if (k->RestartOnPlayerKill) {
          if (i + 1 < entries.size())
            pitNextScene = data->mapData.at(static_cast<std::size_t>(entries[i + 1].sceneName));
          return k;
        }
    }
    return nullptr;
  }
  int pitLevel = 0;
  std::string pitNextScene;
  Revive_Manager& revive() { return *Revive_Manager::instance; }
  bool offerOpen() { return revive().panel_revive && revive().panel_revive->activeInHierarchy(); }
  void click(std::string_view button) {
    SceneObject* b = w().findObject(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->activeInHierarchy()) << button;
    b->getComponent<UiButton>()->Click();
  }
};

// The fighter goes down at the last wave, its last enemy a second later (a body landing, a bullet in
// flight): the level is not won over the revive offer.
struct LateLastEnemyCase {
  const char* name;
  bool watchVideo;
  int wantLevel;
  const char* wantScene;
  const char* wantMenu;  // the final menu shown, "" for none
};
void PrintTo(const LateLastEnemyCase& c, std::ostream* os) { *os << c.name; }

class LateLastEnemy : public LevelEnd, public ::testing::WithParamInterface<LateLastEnemyCase> {};

TEST_P(LateLastEnemy, WinsOnlyAfterARevive) {
  const LateLastEnemyCase c = GetParam();
  startLevel();
  Advertisement::house()->setResult("all", HouseAdResult::Finished);
  reachLastWave();
  killFighter();
  ASSERT_TRUE(offerOpen());
  runSeconds(1.0);
  killWave();
  EXPECT_EQ(eventCount("levelCompleteHeld"), 1);
  runSeconds(3.0);
  EXPECT_EQ(eventCount("levelComplete"), 0) << "no level completes while the fighter is down";
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 1);
  EXPECT_EQ(w().sceneName(), "Level1");
  ASSERT_TRUE(offerOpen()) << "the offer is still up";
  if (c.watchVideo)
    click("WatchVideo");
  else
    click("NoThanks");
  runSeconds(8.0);
  EXPECT_EQ(eventCount("revived"), c.watchVideo ? 1 : 0);
  EXPECT_EQ(eventCount("levelComplete"), c.watchVideo ? 1 : 0);
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), c.wantLevel);
  EXPECT_EQ(GLOBAL_VALUE::levelReach(), c.wantLevel);
  EXPECT_EQ(w().sceneName(), c.wantScene);
  const auto menus = eventValues("finalMenu");
  EXPECT_EQ(menus.empty() ? std::string() : menus.back(), c.wantMenu);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateLastEnemy,
                         ::testing::Values(LateLastEnemyCase{"Declined", false, 1, "Level1", "GameOver"},
                                           LateLastEnemyCase{"Revived", true, 2, "Level2", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelEnd, ADeathWhileTheWonLevelCompletesIsNoGameOver) {
  startLevel();
  reachLastWave();
  killWave();
  ASSERT_EQ(eventCount("levelComplete"), 1);
  runSeconds(0.5);
  killFighter();  // a bullet still in flight
  EXPECT_FALSE(GameManager::instance->isGameover);
  EXPECT_EQ(eventCount("gameOver"), 0);
  EXPECT_EQ(eventCount("reviveOffered"), 0);
  runSeconds(3.0 + GameManager::instance->effectDuration);  // the shipped levels end in slow motion
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 2);
  EXPECT_EQ(w().sceneName(), "Level2");
  EXPECT_EQ(eventCount("finalMenu"), 0);
}

TEST_F(LevelEnd, AFallIntoAPitAfterTheWinGoesOnToTheNextLevel) {
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  KillBox* pit = startLevelWithPit();
  ASSERT_NE(pit, nullptr) << "some level of the first variant has a pit that restarts it";
  const int level = pitLevel;
  const auto& entries = data->myReskinJob.at(0).enemy_Level_Scene;
  const std::string next = data->mapData.at(static_cast<std::size_t>(entries.at(level).sceneName));
  GameManager* gm = GameManager::instance.get();
  gm->startRoutine(gm->LevelComplete());
  runSeconds(0.3);
  fighter()->transform().setPosition(pit->transform().position());
  run(3);
  EXPECT_EQ(eventCount("killBox"), 1);
  runSeconds(3.0 + gm->effectDuration);
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), level + 1);
  EXPECT_EQ(w().sceneName(), next) << "the won level does not start again";
}

// The fighter dies over a pit and its body falls into the kill box: the death keeps its own end (the
// revive offer, then the game-over sequence) and the level does not start again under it. A revive puts
// the fighter back where it last stood on the ground; a last enemy falling meanwhile waits for it.
// WatchVideoMidFall: the video button is pressed while the body is still falling, so it lands during
// the video.
enum class OfferEnd { WatchVideo, WatchVideoMidFall, Decline, RunOut };
struct FallenBodyCase {
  const char* name;
  bool lastWave;  // the fall comes at the last wave, whose last enemy falls after the fighter
  OfferEnd end;
  const char* wantMenu;  // the final menu shown, "" for none
  bool wantNextLevel;
};
void PrintTo(const FallenBodyCase& c, std::ostream* os) { *os << c.name; }

class FallenBody : public LevelEnd, public ::testing::WithParamInterface<FallenBodyCase> {};

TEST_P(FallenBody, TheRestartingPitWaitsForTheReviveOffer) {
  const FallenBodyCase c = GetParam();
  KillBox* pit = startLevelWithPit();
  ASSERT_NE(pit, nullptr) << "some level of the first variant has a pit that restarts it";
  const std::string scene = w().sceneName();
  Advertisement::house()->setResult("all", HouseAdResult::Finished);
  if (c.lastWave) reachLastWave();
  runSeconds(2.2);  // the revive manager records where the fighter stands
  const int starts = eventCount("levelStart");
  const Vec3 standing = revive().revivePos;

  // Knocked out over the pit: the body drops into the kill box.
  const Vec3 over = pit->transform().position();
  fighter()->transform().setPosition({over.x, 0.6f, over.z});
  killFighter();
  EXPECT_EQ(eventCount("gameOver"), 1);
  if (c.end == OfferEnd::WatchVideoMidFall) {
    ASSERT_TRUE(offerOpen());
    ASSERT_EQ(eventCount("killBox"), 0) << "still in the air";
    click("WatchVideo");
  }
  for (int i = 0; i < 120 && eventCount("killBox") == 0; ++i) run(1);
  ASSERT_EQ(eventCount("killBox"), 1) << "the body fell into the pit";
  if (c.end != OfferEnd::WatchVideoMidFall) {
    ASSERT_TRUE(offerOpen());
  }
  if (c.lastWave) {
    killWave();
    EXPECT_EQ(eventCount("levelCompleteHeld"), 1);
  }
  switch (c.end) {
    case OfferEnd::WatchVideo:
      click("WatchVideo");
      break;
    case OfferEnd::Decline:
      runSeconds(2.0);
      ASSERT_TRUE(offerOpen()) << "the offer is still up";
      click("NoThanks");
      break;
    case OfferEnd::WatchVideoMidFall:
    case OfferEnd::RunOut:
      break;
  }
  const bool video = c.end == OfferEnd::WatchVideo || c.end == OfferEnd::WatchVideoMidFall;
  if (video && !c.wantNextLevel) {
    for (int i = 0; i < 240 && eventCount("revived") == 0; ++i) run(1);
    ASSERT_EQ(eventCount("revived"), 1);
    SceneObject* back = fighter();
    ASSERT_NE(back, nullptr) << "one fighter in the level";
    EXPECT_NEAR(back->transform().position().x, standing.x, 0.05f);
    EXPECT_NEAR(back->transform().position().z, standing.z, 0.05f);
    runSeconds(1.5);
    ASSERT_EQ(fighter(), back) << "the revived fighter is not in the pit";
    EXPECT_TRUE(back->getComponent<PlayerCombat>()->IsGrounded()) << "it stands on the street";
    EXPECT_EQ(eventCount("killBox"), 1);
  }
  runSeconds(14.0);
  EXPECT_EQ(eventCount("levelStart"), starts + (c.wantNextLevel ? 1 : 0))
      << "the pit did not start the level again";
  EXPECT_EQ(eventCount("revived"), video ? 1 : 0);
  EXPECT_EQ(eventCount("levelComplete"), c.wantNextLevel ? 1 : 0);
  EXPECT_EQ(w().sceneName(), c.wantNextLevel ? pitNextScene : scene);
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), c.wantNextLevel ? pitLevel + 1 : pitLevel);
  const auto menus = eventValues("finalMenu");
  EXPECT_EQ(menus.empty() ? std::string() : menus.back(), c.wantMenu);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallenBody,
    ::testing::Values(FallenBodyCase{"Revived", false, OfferEnd::WatchVideo, "", false},
                      FallenBodyCase{"VideoDuringTheFall", false, OfferEnd::WatchVideoMidFall, "", false},
                      FallenBodyCase{"Declined", false, OfferEnd::Decline, "GameOver", false},
                      FallenBodyCase{"RunOut", false, OfferEnd::RunOut, "GameOver", false},
                      FallenBodyCase{"LastEnemyThenRevived", true, OfferEnd::WatchVideo, "", true},
                      FallenBodyCase{"LastEnemyThenRunOut", true, OfferEnd::RunOut, "GameOver", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Back from a revive, the fighter is untagged for its first seconds; a fall into the pit then still
// starts the level again instead of leaving it without a fighter.
TEST_F(LevelEnd, ARevivedFighterStillUntaggedFallingIntoAPitRestartsTheLevel) {
  KillBox* pit = startLevelWithPit();
  ASSERT_NE(pit, nullptr) << "some level of the first variant has a pit that restarts it";
  Advertisement::house()->setResult("all", HouseAdResult::Finished);
  killFighter();
  ASSERT_TRUE(offerOpen());
  click("WatchVideo");
  for (int i = 0; i < 240 && eventCount("revived") == 0; ++i) run(1);
  ASSERT_EQ(eventCount("revived"), 1);
  runSeconds(0.5);
  SceneObject* back = fighter();
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(back->compareTag("Player")) << "still out of the enemies' sight";
  const int starts = eventCount("levelStart");
  back->transform().setPosition(pit->transform().position());
  run(3);
  EXPECT_EQ(eventCount("killBox"), 1);
  runSeconds(1.0);
  EXPECT_EQ(eventCount("levelStart"), starts + 1);
  EXPECT_NE(fighter(), nullptr) << "the level starts again with a fighter";
}

// The levels are shared between the variants: the knock-down rule comes with the variant played.
TEST_F(LevelEnd, ThePickUpVariantKnocksTheFighterDownOnTheSecondBlow) {
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  ASSERT_GE(data->myReskinJob.size(), 2u);
  ASSERT_TRUE(data->myReskinJob[1].myReskin_Job_Setting.isPickupGame);
  const int original = data->gameSelect;
  struct Case {
    int variant;
    bool pickupGame;
    UNITSTATE afterSecondBlow;
  };
  for (const Case& c : {Case{0, false, UNITSTATE::HIT}, Case{1, true, UNITSTATE::KNOCKDOWN}}) {
    SCOPED_TRACE(c.variant);
    data->gameSelect = c.variant;
    const Reskin_job_Setting& tuning =
        data->myReskinJob[static_cast<std::size_t>(c.variant)].myReskin_Job_Setting;
    startLevel();
    EXPECT_EQ(GameManager::instance->isPickupGame, c.pickupGame);
    SceneObject* f = fighter();
    ASSERT_NE(f, nullptr);
    auto* combat = f->getComponent<PlayerCombat>();
    if (c.pickupGame) {
      EXPECT_EQ(combat->knockdownHitCount, tuning.KnockDown_Hit_P);
      EXPECT_FLOAT_EQ(combat->KnockdownUpForce, tuning.KnockDown_UP_P);
      EXPECT_FLOAT_EQ(combat->KnockbackForce, tuning.KnockDown_Force_P);
      for (EnemyAI* e : w().findComponents<EnemyAI>())
        EXPECT_EQ(e->knockdownHitCount, tuning.KnockDown_Hit_E) << e->object().name();
    }
    SceneObject* thug = Content::of(w()).instantiate("Enemies/Thug");
    ASSERT_NE(thug, nullptr);
    thug->transform().setPosition(f->transform().position() + Vec3(-1.2f, 0.0f, 0.0f));
    thug->getComponent<EnemyAI>()->enableAI = false;
    runSeconds(1.0);
    DamageObject blow(1, thug);
    combat->Hit(blow);
    runSeconds(0.6);
    combat->Hit(blow);
    run(1);
    EXPECT_EQ(f->getComponent<UnitState>()->currentState, c.afterSecondBlow);
  }
  data->gameSelect = original;
}

}  // namespace
