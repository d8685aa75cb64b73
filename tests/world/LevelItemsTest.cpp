// The items of the levels: each level's weapons can be taken, its health and diamonds collected and its
// props broken, and the bot's run through Level 1 uses them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bot/FighterBot.h"
#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/KillBox.h"
#include "game/LevelData.h"
#include "game/LevelFixture.h"
#include "platform/app/Runner.h"
#include "platform/content/Content.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerCombat.h"
#include "world/BreakableObject.h"
#include "world/DiamondPickup.h"
#include "world/HealthPickup.h"
#include "world/WeaponPickup.h"

using namespace kb;

namespace {

class LevelItems : public test::LevelFixture {
 protected:
  LevelItems() {
    GameLinks::setSoundPlayer([this](std::string_view name, const Vec3*) { sounds.emplace_back(name); });
  }
  // The sound player captures this fixture, so it is unhooked here: the sounds vector is destroyed
  // before the base fixture, and a sound played while that is torn down would write into a dead
  // vector.
  ~LevelItems() override { GameLinks::setSoundPlayer(nullptr); }
  int soundCount(const std::string& name) const {
    int n = 0;
    for (auto& s : sounds) n += s == name;
    return n;
  }
  std::vector<std::string> sounds;
};

// Loads the levels of the level data one after another into the same world. An ASSERT that fails
// ends the whole test, so the levels after it go unchecked, while a failed EXPECT lets the loop go
// on; the scoped trace names the level in both cases.
TEST_F(LevelItems, EveryLevelsWeaponsHealthDiamondsAndPropsWork) {
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  ASSERT_GE(data->mapData.size(), 30u);
  for (const std::string& level : data->mapData) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(loadScene(w(), level));
    run(30);
    SceneObject* hero = w().findWithTag("Player");
    ASSERT_NE(hero, nullptr);
    auto* combat = hero->getComponent<PlayerCombat>();
    auto* health = hero->getComponent<HealthSystem>();
    const auto weapons = w().findComponents<WeaponPickup>();
    const auto healths = w().findComponents<HealthPickup>();
    const auto diamonds = w().findComponents<DiamondPickup>();
    const auto props = w().findComponents<BreakableObject>();
    EXPECT_GE(weapons.size(), 2u);
    EXPECT_GE(healths.size(), 1u);
    EXPECT_GE(diamonds.size(), 2u);
    EXPECT_GE(props.size(), 3u);

    // The first wave's enemies would interrupt the fighter with their blows: they stand down.
    for (EnemyAI* e : w().findComponents<EnemyAI>()) e->object().setActive(false);
    // Each weapon in turn: stand on it, press pick-up, and it is in the hand.
    for (WeaponPickup* p : weapons) {
      // Copied while the pickup still lies there, so that p need not be read once the weapon has
      // been taken.
      const std::string name = p->weapon.weaponName;
      hero->transform().setPosition(p->transform().position() * Vec3(1, 0, 1));
      run(4);
      ASSERT_TRUE(combat->isItem_inRange) << name;
      InputManager::CombatInputEvent(INPUTACTION::PK_PICKUP);
      run(30);
      ASSERT_NE(combat->GetCurrentWeapon(), nullptr) << name;
      EXPECT_EQ(combat->GetCurrentWeapon()->weaponName, name);
    }
    health->CurrentHp = 1;
    // The balance carries over from level to level, so only the difference counts: three diamonds
    // at 2 each must add 6.
    const int balance = GLOBAL_VALUE::Diamond();
    // A Ref turns false once its object is destroyed, which the loop relies on; a raw pointer
    // would dangle.
    std::vector<Ref<SceneObject>> taken;
    for (HealthPickup* p : healths) taken.emplace_back(&p->object());
    for (DiamondPickup* p : diamonds) taken.emplace_back(&p->object());
    for (auto& t : taken) {
      ASSERT_TRUE(t) << "an item went while the fighter took another";
      hero->transform().setPosition(t->transform().position() * Vec3(1, 0, 1));
      run(3);
      EXPECT_FALSE(t) << "taken";
    }
    EXPECT_GT(health->CurrentHp, 1);
    EXPECT_EQ(GLOBAL_VALUE::Diamond(), balance + 2 * static_cast<int>(diamonds.size()));
    for (BreakableObject* b : props) {
      const Ref<SceneObject> prop(&b->object());
      DamageObject blow(5, hero);
      b->Hit(blow);
      run(1);
      EXPECT_FALSE(prop) << "broken";
    }
    hero->transform().setPosition(Vec3(0, 50, 0));  // out of reach of what the props dropped
    run(2);
  }
}

TEST_F(LevelItems, ADiamondOverThePitStillFallsInAndAKillBoxTakesIt) {
  // Items touch only what stands still; the pit's kill box (a trigger) still sees them.
  ASSERT_TRUE(loadScene(w(), "Level1"));
  run(30);
  const auto boxes = w().findComponents<KillBox>();
  ASSERT_FALSE(boxes.empty());
  const auto diamonds = w().findComponents<DiamondPickup>();
  ASSERT_FALSE(diamonds.empty());
  const Ref<SceneObject> diamond(&diamonds.front()->object());
  const Vec3 pit = boxes.front()->transform().position();
  // Straight over the kill box at height 1, and with its speed cleared below, so that it drops
  // into the pit and does not drift past it.
  diamond->transform().setPosition(Vec3(pit.x, 1.0f, pit.z));
  if (auto* rb = diamond->getComponent<RigidBody>()) rb->setVelocity(Vec3(0.0f));
  const int before = eventCount("killBox");
  runSeconds(3.0);
  EXPECT_FALSE(diamond) << "fell into the pit and went";
  EXPECT_EQ(eventCount("killBox"), before + 1);
}

TEST_F(LevelItems, AHealthPickupsHealIsATraceHealthEventLikeABlow) {
  ASSERT_TRUE(loadScene(w(), "Level1"));
  run(30);
  // An enemy's blow would add a health event of its own and break the count of two below.
  for (EnemyAI* e : w().findComponents<EnemyAI>()) e->object().setActive(false);
  SceneObject* hero = w().findWithTag("Player");
  ASSERT_NE(hero, nullptr);
  auto* health = hero->getComponent<HealthSystem>();
  const auto pickups = w().findComponents<HealthPickup>();
  ASSERT_FALSE(pickups.empty());
  HealthPickup& pickup = *pickups.front();
  // Hurt by less than the pickup gives, so the heal is clamped at the maximum.
  const int hurt = std::max(1, pickup.RestoreHP / 2);
  const Vec3 spot = pickup.transform().position() * Vec3(1, 0, 1);
  struct Change {
    std::string unit;
    std::int64_t hp, change;
  };
  std::vector<Change> changes;
  // Copies the health events out of the frame's trace entries and then clears these, so no event
  // is counted twice. Fields are read by position: unit, health after the change, change. std::get
  // throws when a field holds another type.
  const auto collect = [&] {
    for (const TraceEntry& e : w().trace().frameEntries()) {
      if (e.key != "health" || e.fields.size() != 3) continue;
      changes.push_back({std::get<std::string>(e.fields[0].value), std::get<std::int64_t>(e.fields[1].value),
                         std::get<std::int64_t>(e.fields[2].value)});
    }
    w().trace().frameEntries().clear();
  };
  w().trace().frameEntries().clear();
  health->SubstractHealth(hurt);
  collect();
  hero->transform().setPosition(spot);
  for (int i = 0; i < 3; ++i) {
    step();
    collect();
  }
  const std::string label = w().trace().label(hero);
  ASSERT_EQ(changes.size(), 2u) << "the blow and the heal";
  EXPECT_EQ(changes[0].unit, label);
  EXPECT_EQ(changes[0].change, -hurt);
  EXPECT_EQ(changes[1].unit, label);
  // With a RestoreHP of 25 the blow takes 12, so the pickup could give 25 but the trace must
  // report +12.
  EXPECT_EQ(changes[1].change, hurt) << "the heal as given, clamped at the maximum";
  EXPECT_EQ(changes[1].hp, health->MaxHp);
  EXPECT_EQ(health->CurrentHp, health->MaxHp);

  // At full health the pickup is still taken, and no change is reported.
  const auto rest = w().findComponents<HealthPickup>();
  if (!rest.empty()) {
    changes.clear();
    const Ref<SceneObject> second(&rest.front()->object());
    hero->transform().setPosition(rest.front()->transform().position() * Vec3(1, 0, 1));
    for (int i = 0; i < 3; ++i) {
      step();
      collect();
    }
    EXPECT_FALSE(second) << "taken at full health";
    EXPECT_TRUE(changes.empty());
  }
}

TEST_F(LevelItems, AFighterWhoDiedOnAHealthPickupLeavesItForTheRevivedOne) {
  ASSERT_TRUE(loadScene(w(), "Level1"));
  run(30);
  for (EnemyAI* e : w().findComponents<EnemyAI>()) e->object().setActive(false);
  SceneObject* hero = w().findWithTag("Player");
  ASSERT_NE(hero, nullptr);
  const auto pickups = w().findComponents<HealthPickup>();
  ASSERT_FALSE(pickups.empty());
  const Ref<SceneObject> pickup(&pickups.front()->object());
  const Vec3 spot = pickup->transform().position() * Vec3(1, 0, 1);
  // Far more than the fighter has; health must stop at 0. The two frames let the death take effect
  // before the body is laid on the pickup, which a living fighter would take.
  hero->getComponent<HealthSystem>()->SubstractHealth(100000);
  run(2);
  hero->transform().setPosition(spot);
  run(5);
  EXPECT_TRUE(pickup) << "the body does not take it";
  EXPECT_EQ(hero->getComponent<HealthSystem>()->CurrentHp, 0);
  // A fresh fighter (as the revive places one) walking in takes it.
  w().destroy(*hero);
  SceneObject* revived = Content::of(w()).instantiate("Player/Hero");
  ASSERT_NE(revived, nullptr);
  revived->transform().setPosition(spot);
  run(5);
  EXPECT_FALSE(pickup);
}

TEST_F(LevelItems, TheBotsRunThroughLevelOneTakesAWeaponUsesItAndCollectsEveryDiamond) {
  GLOBAL_VALUE::currentLevel(1);
  ASSERT_TRUE(loadScene(w(), "Level1"));
  FighterBot bot;
  run(1);
  const std::string first = w().sceneName();
  const auto diamonds = w().findComponents<DiamondPickup>();
  ASSERT_GE(diamonds.size(), 3u);
  // Summed before the run, since the pickups are gone afterwards. The whole balance is compared
  // with it at the end, so the balance must start from zero.
  int gain = 0;
  for (DiamondPickup* d : diamonds) gain += d->DiamondGain;
  // Leaves when the level gives way to another scene, or after 18000 frames, so a stuck bot fails
  // the test and does not hang it.
  for (int frame = 0; frame < 60 * 300 && w().sceneName() == first; ++frame) {
    bot.tick(w());
    run(1);
  }
  EXPECT_NE(w().sceneName(), first) << "the bot finished the level";
  EXPECT_GE(bot.pickups.weaponsTaken, 1);
  EXPECT_GT(soundCount("BaseballBatHit") + soundCount("PipeHit"), 0) << "a weapon struck an enemy";
  // Dead bodies fall where the diamonds lie: none may shove one into a pit or out of the bot's way.
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), gain) << "every diamond of the level collected";
}

// Starts the game through its runner, as the command line does, and judges the run from its exit
// code and trace file, as there is no world to look into here.
TEST(LevelItemsRun, TheBotCollectsAllThreeDiamondsOfLevelOneOnSeedOne) {
  // The run of the game itself (`--headless --level 1 --bot --seed 1`): the bot's kills there fall on
  // the diamonds' spots, and a dead body on "Default" used to shove one into the pit.
  setLogEcho(false);
  FighterBot::installInRunner();
  // The process id keeps test processes running side by side out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("kerbside_level1_items_" + std::to_string(::getpid()));
  // The game runs inside this test process and shares its level statics, so they are reset before
  // the run and again after it.
  test::resetLevelStatics();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  RunOptions opt;
  opt.headless = true;
  opt.seconds = 120;
  opt.scene = "Level1";  // a fresh store: the current level is 1
  opt.seed = 1;
  opt.dataDir = (dir / "store").string();
  opt.tracePath = (dir / "trace.jsonl").string();
  ASSERT_EQ(run(opt), 0);
  std::ifstream in(dir / "trace.jsonl");
  std::stringstream trace;
  trace << in.rdbuf();
  // The trace is already in memory, so the files can go before the checks, which may end the test
  // early.
  std::filesystem::remove_all(dir);
  test::resetLevelStatics();
  const std::string text = trace.str();
  ASSERT_NE(text.find("\"levelComplete\""), std::string::npos) << "the bot finished the level";
  std::vector<std::string> balances;
  // The exact text of a stored diamond balance in the trace; another field order or spacing there
  // would leave the list empty.
  const std::string key = R"(["store",{"key":"Diamond","value":)";
  // Takes the text from the end of the key to the next comma, so a value written as 2 and a comma
  // gives 2, then searches on from one character further.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    balances.push_back(text.substr(at + key.size(), text.find(',', at + key.size()) - at - key.size()));
  // Each diamond adds 2, so three make 2, 4, 6. A missed diamond shortens the list, and a second
  // write of a balance lengthens it.
  EXPECT_EQ(balances, (std::vector<std::string>{"2", "4", "6"}));
}

}  // namespace
