// A level from its first frame to its end, in small scenes built with the real templates: the waves
// gathered from the wave system's children, gates, placeholders filled from the roster, the soft-lock
// mends (a kill box, an empty wave, a tier with no enemy), the level-complete sequence and the game-over
// step.

#include <gtest/gtest.h>

#include <ostream>

#include "LevelFixture.h"
#include "camera/CameraFollow.h"
#include "combat/HealthSystem.h"
#include "enemies/AreaColliderTrigger.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/KillBox.h"
#include "game/LevelData.h"
#include "platform/content/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/UiImage.h"
#include "player/PlayerCombat.h"
#include "ui/UIFader.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

// Writes small levels as JSON text and plays them frame by frame. The string helpers give one
// object each, waveSystem nests them as children in the order that decides the waves, levelSetup
// adds the manager, screens, fighter and floor, and loadText switches the result in. Tests then
// kill or move objects and check trace events, wave lists, stored progress and the scene name. The
// stored level is set before loading where the roster or the next scene depends on it; the last
// test walks the shipped levels instead.
constexpr int kLastLevel = 30;  // the shipped follow-camera variant: five maps of six levels

std::string enemy(const std::string& name, float x, const std::string& templ = "Enemies/Thug") {
  return "{\"template\": \"" + templ + "\", \"name\": \"" + name + "\", \"position\": [" + std::to_string(x) +
         ", 0, 0]}";
}
// Has no template, only a tag naming the tier; the wave system swaps it for a real enemy when its
// wave starts, and a tag of enemy_lv2 is expected to bring a kind of Level 2.
std::string placeholder(const std::string& name, const std::string& tag, float x) {
  return "{\"name\": \"" + name + "\", \"tag\": \"" + tag + "\", \"position\": [" + std::to_string(x) +
         ", 0, 0.5]}";
}
// Sized to close the street: 0.6 thick along x, from the ground to y = 4, and 8 deep like the
// floor. A gate at x = -4 covers x from -4.3 to -3.7.
std::string gate(const std::string& name, float x, bool active = true) {
  return "{\"name\": \"" + name + "\", \"layer\": \"Default\", \"active\": " + (active ? "true" : "false") +
         ", \"position\": [" + std::to_string(x) +
         ", 0, 0], \"components\": [{\"type\": \"BoxCollider\", \"fields\": {\"size\": [0.6, 4, 8], "
         "\"centre\": [0, 2, 0]}}]}";
}
std::string waveSystem(const std::vector<std::string>& children, bool ungated = false) {
  std::string s =
      "{\"name\": \"Waves\", \"components\": [{\"type\": \"EnemyWaveSystem\", \"fields\": "
      "{\"isNo_Restricted\": " +
      std::string(ungated ? "true" : "false") + "}}], \"children\": [";
  for (std::size_t i = 0; i < children.size(); ++i) s += (i ? ", " : "") + children[i];
  return s + "]}";
}
// The level's set-up: game manager, screens and the fighter at x.
std::string levelSetup(float fighterX = 8.0f, bool camera = false) {
  // Gives the bare object list with no trailing comma; callers add one before appending more. The
  // floor is 60 long centred on 0, so it carries anything from x = -30 to 30.
  std::string s =
      "{\"name\": \"GameManager\", \"components\": [{\"type\": \"GameManager\"}]},"
      "{\"template\": \"UI\"},"
      "{\"template\": \"Player/Hero\", \"position\": [" +
      std::to_string(fighterX) + ", 0, 0]}," + test::floorJson(0.0f, 60.0f);
  if (camera) s += ",{\"template\": \"GameCamera\"}";
  return s;
}

class LevelFlow : public test::LevelFixture {
 protected:
  EnemyWaveSystem& waves() { return *EnemyWaveSystem::instance; }
  // Takes the place of the fixture's fighter(), going by tag, so it gives null once the fighter is
  // removed.
  SceneObject* fighter() { return w().findWithTag("Player"); }
  void kill(SceneObject* o) {
    ASSERT_NE(o, nullptr);
    o->getComponent<HealthSystem>()->SubstractHealth(100000);
  }
  SceneObject* find(std::string_view name) { return w().findObject(name); }
  UIManager* screens() { return UIManager::instance.get(); }
  /// The end screen showing ("LevelComplete", "GameOver"), or "" when none.
  std::string shownEndScreen() {
    for (const char* name : {"LevelComplete", "GameOver"})
      if (SceneObject* p = screens() ? screens()->GetPanel_by_Name(name) : nullptr; p && p->activeSelf())
        return name;
    return "";
  }
};

TEST_F(LevelFlow, ChildrenInSiblingOrderFormTheWavesAndEveryEnemyIsHidden) {
  // Read in order: A and B are closed off by G1 as the first wave, the inactive gate between them
  // being passed over; C and P are closed off by G2 as the second.
  loadText(waveSystem({enemy("A", -2), gate("Inactive", -2.5f, false), enemy("B", -3), gate("G1", -4),
                       enemy("C", -6), placeholder("P", "enemy_lv2", -7), gate("G2", -9)}));
  ASSERT_TRUE(EnemyWaveSystem::instance);
  const auto& ws = waves().EnemyWaves;
  ASSERT_EQ(ws.size(), 2u) << "an inactive untagged child does not split waves, a last gate opens no third";
  EXPECT_EQ(ws[0].WaveName, "Wave 1");
  EXPECT_EQ(ws[1].WaveName, "Wave 2");
  auto names = [](const EnemyWave& wave) {
    std::vector<std::string> out;
    // A Ref whose object is destroyed tests false, so a lost enemy shows up as a mismatch in the
    // list rather than being dereferenced.
    for (auto& e : wave.EnemyList) out.push_back(e ? e->name() : "<gone>");
    return out;
  };
  EXPECT_EQ(names(ws[0]), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(ws[1]), (std::vector<std::string>{"C", "P"}));
  ASSERT_TRUE(ws[0].AreaCollider);
  EXPECT_EQ(ws[0].AreaCollider->object().name(), "G1");
  EXPECT_EQ(ws[1].AreaCollider->object().name(), "G2");
  // Before the first frame every entry is hidden; then wave 1 appears and wave 2 stays hidden.
  for (const auto& wave : ws)
    for (auto& e : wave.EnemyList) EXPECT_FALSE(e->activeSelf()) << e->name();
  run(2);
  EXPECT_TRUE(find("A") && find("B"));
  EXPECT_EQ(find("C"), nullptr);
}

TEST_F(LevelFlow, AClearedWaveOpensItsGateAndTheFighterWalkingInBringsTheNextWithPlaceholdersFilled) {
  GLOBAL_VALUE::currentLevel(kLastLevel);  // winning the last level shows the final menu
  loadText(levelSetup(8.0f, true) + "," +
           waveSystem({enemy("A", 3), gate("G1", 0), placeholder("P", "enemy_lv2", -6), gate("G2", -10)}));
  run(2);
  ASSERT_NE(CameraFollow::instance.get(), nullptr);
  EXPECT_EQ(CameraFollow::instance->CurrentAreaCollider.get(), waves().EnemyWaves[0].AreaCollider.get());
  kill(find("A"));
  run(1);
  EXPECT_EQ(waves().currentWave, 1);
  auto* g1 = waves().EnemyWaves[0].AreaCollider.get();
  ASSERT_NE(g1, nullptr);
  EXPECT_TRUE(g1->isTrigger);
  EXPECT_NE(g1->getComponent<AreaColliderTrigger>(), nullptr);
  EXPECT_EQ(CameraFollow::instance->CurrentAreaCollider.get(), waves().EnemyWaves[1].AreaCollider.get());
  EXPECT_EQ(eventCount("gateOpened"), 1);
  ASSERT_EQ(waves().EnemyWaves[1].EnemyList.size(), 1u);
  // Held as a Ref because the object is destroyed when its wave starts; the Ref then reads as
  // null, which is checked below, where a raw pointer would dangle.
  Ref<SceneObject> p = waves().EnemyWaves[1].EnemyList[0];
  ASSERT_NE(p, nullptr) << "the placeholder waits, hidden, for its wave";
  EXPECT_FALSE(p->activeSelf());
  EXPECT_EQ(eventCount("waveStarted"), 1);

  // Copied now, since the placeholder is gone by the time the spawned enemy's position is compared
  // with it.
  const Vec3 placeholderAt = p->transform().position();
  // G1 reaches from x = -0.3 to 0.3, so 0.2 puts the fighter inside the open gate at once.
  fighter()->transform().setPosition({0.2f, 0, 0});
  run(3);
  EXPECT_EQ(eventCount("gatePassed"), 1);
  EXPECT_EQ(find("G1"), nullptr) << "the gate goes once passed";
  EXPECT_EQ(eventCount("waveStarted"), 2);
  EXPECT_FALSE(p) << "the placeholder is replaced";
  ASSERT_EQ(waves().EnemyWaves[1].EnemyList.size(), 1u);
  SceneObject* spawned = waves().EnemyWaves[1].EnemyList[0].get();
  ASSERT_NE(spawned, nullptr);
  // A tier-2 kind of the last level's group, with that kind's catalogue health.
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data && data->levelEntry(kLastLevel));
  const int group = data->levelEntry(kLastLevel)->enemyGroup;
  const EnemyData* kind = nullptr;
  for (const EnemyData& e : data->enermyData)
    if (e.name == spawned->name()) kind = &e;
  ASSERT_NE(kind, nullptr) << spawned->name();
  EXPECT_EQ(kind->ThongSo_Enemy.Level, 2);
  EXPECT_TRUE(kind->Group1 == group || kind->Group2 == group)
      << spawned->name() << " is not of group " << group;
  EXPECT_EQ(spawned->transform().parent(), &waves().transform());
  EXPECT_NEAR(glm::length(spawned->transform().position() - placeholderAt), 0.0f, 0.05f);
  EXPECT_EQ(spawned->getComponent<HealthSystem>()->CurrentHp, kind->ThongSo_Enemy.MaxHp)
      << "the catalogue's MaxHp";

  kill(spawned);
  run(1);
  EXPECT_EQ(eventCount("levelComplete"), 1) << "after the last enemy of the last wave, not before";
  runSeconds(2.2);
  ASSERT_NE(screens(), nullptr);
  EXPECT_EQ(shownEndScreen(), "LevelComplete");
  EXPECT_EQ(fighter(), nullptr) << "the sequence removes the fighter";
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), kLastLevel);
  // Never set in this test, so it starts at 1 in the fresh store, and winning the last level
  // leaves it alone.
  EXPECT_EQ(GLOBAL_VALUE::levelReach(), 1);
}

TEST_F(LevelFlow, AnEnemyAKillBoxDestroysWithoutADeathStillClearsItsWave) {
  GLOBAL_VALUE::currentLevel(1);
  // The enemy stands over a hole in the floor with a kill box below it.
  loadText(levelSetup(12.0f) + "," +
           "{\"name\": \"Pit\", \"position\": [-20, -3, 0], \"components\": [{\"type\": \"BoxCollider\", "
           "\"fields\": {\"size\": [6, 2, 8], \"isTrigger\": true}}, {\"type\": \"KillBox\"}]}," +
           waveSystem({enemy("Faller", -20)}));
  // At its built place the 60 m floor spans -30 to 30 and would hold the enemy at -20; centred on
  // 15 it reaches to 45 and still carries the fighter at 12.
  w().findObject("Floor")->transform().setPosition({15, -0.5f, 0});  // the floor ends at x = -15
  runSeconds(2.0);
  EXPECT_EQ(eventValues("killBox"), (std::vector<std::string>{"Faller#1"}));
  EXPECT_EQ(eventValues("enemyRemoved"), (std::vector<std::string>{"Faller#1"}));
  // The kill box destroys the enemy without a death event, so the wave has to be cleared by
  // noticing its removal.
  EXPECT_EQ(eventCount("enemyDeath"), 0);
  EXPECT_EQ(eventCount("waveCleared"), 1);
  EXPECT_EQ(eventCount("levelComplete"), 1);
  runSeconds(2.2);
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 2);
  EXPECT_EQ(GLOBAL_VALUE::levelReach(), 2);
  EXPECT_EQ(w().sceneName(), "Level2") << "the next level's scene loads";
}

TEST_F(LevelFlow, AnEmptyWaveIsClearedAtOnceAndTheNextComesIn) {
  GLOBAL_VALUE::currentLevel(1);
  // Nothing stands between G1 and G2, so the second wave is empty. Killing A has to carry
  // currentWave from 0 past 1 to 2 without another kill, or the level would stay stuck at a wave
  // with nobody to fight.
  loadText(
      levelSetup(12.0f) + "," +
          waveSystem({enemy("A", 4), gate("G1", 2), gate("G2", 1), enemy("C", -4), gate("G3", -8)}, true),
      "Ungated");
  run(2);
  kill(find("A"));
  run(2);
  EXPECT_EQ(eventValues("waveCleared"), (std::vector<std::string>{"Wave 1", "Wave 2"}));
  EXPECT_EQ(waves().currentWave, 2);
  EXPECT_NE(find("C"), nullptr) << "the wave after the empty one is in play";
  EXPECT_EQ(eventCount("gateOpened"), 0) << "no gates without restriction";
}

TEST_F(LevelFlow, APlaceholderTheRosterCannotFillLeavesItsWaveClearable) {
  GLOBAL_VALUE::currentLevel(kLastLevel + 1);  // outside the variant's levels: no roster to draw from
  loadText(levelSetup(12.0f) + "," + waveSystem({placeholder("P", "enemy_lv1", 2), enemy("B", 4)}));
  // Drops what loading logged, so the message checked below comes from filling the wave.
  logs.clear();
  run(2);
  EXPECT_EQ(find("P"), nullptr);
  EXPECT_TRUE(logs.contains("has no roster for level " + std::to_string(kLastLevel + 1))) << logs.text();
  // The unfilled entry has to leave the list; left in, it would keep the wave waiting for an enemy
  // that can never die.
  ASSERT_EQ(waves().EnemyWaves[0].EnemyList.size(), 1u) << "only B is waited for";
  kill(find("B"));
  run(1);
  EXPECT_EQ(eventCount("levelComplete"), 1);
}

TEST_F(LevelFlow, TheFightersDeathRunsTheGameOverStepOnceAndEndsInTheGameOverScreen) {
  loadText(levelSetup(6.0f) + "," + waveSystem({enemy("A", 3)}));
  run(2);
  ASSERT_NE(fighter(), nullptr);
  kill(fighter());
  run(1);
  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->isGameover);
  // isGameover is already set, so this call and the one through PlayerLinks must both do nothing;
  // a second run would show as a second gameOver event.
  gm->GameOver();
  PlayerLinks::gameOver();
  runSeconds(2.0);
  EXPECT_EQ(eventCount("gameOver"), 1);
  EXPECT_EQ(shownEndScreen(), "") << "the menu waits 2 s and a 1.3 s fade";
  for (auto* e : w().findComponents<EnemyAI>()) EXPECT_FALSE(e->enableAI) << "the enemies stop";
  runSeconds(1.5);
  EXPECT_EQ(shownEndScreen(), "GameOver");
  EXPECT_EQ(eventValues("screenShown"), (std::vector<std::string>{"GameOver"}));
}

// current and reach are stored before the win, and the want fields are what must be read back
// after it. Reach rises only when the new level passes it: 1 and 3 become 2 and 3, while 2 and 2
// become 3 and 3.
struct ProgressCase {
  const char* name;
  int current, reach;
  int wantCurrent, wantReach;
  const char* wantScene;  // nullptr: the final menu shows instead
};
inline void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class LevelProgress : public LevelFlow, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LevelProgress, WinningStoresTheNextLevelAndLoadsItOrShowsTheFinalMenu) {
  const ProgressCase c = GetParam();
  GLOBAL_VALUE::currentLevel(c.current);
  GLOBAL_VALUE::levelReach(c.reach);
  loadText(levelSetup(6.0f));
  run(1);
  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  // The scene has no wave system, so the win is started by hand and timed from here: the checks
  // fall at 0.9, 1.2 and 2.2 s, on either side of the steps at 1 and 2 s.
  gm->startRoutine(gm->LevelComplete());
  runSeconds(0.9);
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), c.current) << "nothing is stored before the fighter goes at 1 s";
  runSeconds(0.3);
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), c.wantCurrent) << "stored before the interstitial";
  EXPECT_EQ(GLOBAL_VALUE::levelReach(), c.wantReach);
  if (c.wantScene) {
    EXPECT_NE(w().sceneName(), c.wantScene) << "the next level loads 1 s later";
  }
  runSeconds(1.0);
  if (c.wantScene) {
    EXPECT_EQ(w().sceneName(), c.wantScene);
  } else {
    ASSERT_NE(screens(), nullptr);
    EXPECT_EQ(shownEndScreen(), "LevelComplete");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelProgress,
                         ::testing::Values(ProgressCase{"FirstWin", 1, 1, 2, 2, "Level2"},
                                           ProgressCase{"ReplayBelowReach", 1, 3, 2, 3, "Level2"},
                                           ProgressCase{"WinAtReach", 2, 2, 3, 3, "Level3"},
                                           ProgressCase{"LastLevel", kLastLevel, 1, kLastLevel, 1, nullptr}),
                         [](const ::testing::TestParamInfo<ProgressCase>& i) {
                           return std::string(i.param.name);
                         });

// A fighter falling into a pit of a shipped level: the screen goes black over 0.7 s, the same level loads
// again, and the screen manager kept across the load fades the new start in.
TEST_F(LevelFlow, AFighterInAShippedPitFadesOutAndTheLevelStartsAgain) {
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  KillBox* pit = nullptr;
  for (const Enemy_Level_Scene& entry : data->myReskinJob.at(0).enemy_Level_Scene) {
    ASSERT_LT(static_cast<size_t>(entry.sceneName), data->mapData.size());
    // entry is a reference into the vector, so its address less the start of the data gives its
    // index, and levels count from 1: the third entry gives 2 + 1 = 3. Taking entry by value would
    // break this.
    GLOBAL_VALUE::currentLevel(static_cast<int>(&entry - data->myReskinJob[0].enemy_Level_Scene.data()) + 1);
    ASSERT_TRUE(loadScene(w(), data->mapData[entry.sceneName]));
    run(2);
    for (KillBox* k : w().findComponents<KillBox>())
      if (k->RestartOnPlayerKill) pit = k;
    // Stops at once, so the level that holds this pit stays loaded and the pointer stays valid.
    if (pit) break;
  }
  ASSERT_NE(pit, nullptr) << "some level of the first variant has a pit that restarts it";
  const std::string scene = w().sceneName();
  // Used again after the reload, unlike pit, which belongs to the scene being replaced.
  auto* screens = UIManager::instance.get();
  ASSERT_NE(screens, nullptr);
  ASSERT_TRUE(screens->UI_fader && screens->UI_fader->img);
  const int starts = eventCount("levelStart");

  fighter()->transform().setPosition(pit->transform().position());
  run(3);
  EXPECT_EQ(eventCount("killBox"), 1);
  // With the three frames above this is 24 frames, 0.4 s after the move, so a 0.7 s fade is only
  // partly in; the bounds are wide enough not to depend on its exact curve.
  runSeconds(0.35);
  const float midway = screens->UI_fader->img->color.a;
  EXPECT_GT(midway, 0.2f) << "the screen darkens while the reload waits";
  EXPECT_LT(midway, 0.95f);
  runSeconds(0.5);
  EXPECT_EQ(w().sceneName(), scene);
  EXPECT_EQ(eventCount("levelStart"), starts + 1) << "the same level starts once more";
  ASSERT_NE(fighter(), nullptr) << "with a fighter placed again";
  runSeconds(1.5);
  EXPECT_LT(screens->UI_fader->img->color.a, 0.05f) << "and the new start fades in";
}

}  // namespace
