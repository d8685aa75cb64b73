// The items of the levels: each level's weapons can be taken, its health and diamonds collected and its
// props broken, and the bot's run through Level 1 uses them.

#include <gtest/gtest.h>

#include "bot/FighterBot.h"
#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "game/LevelFixture.h"
#include "platform/content/Content.h"
#include "player/PlayerCombat.h"
#include "world/BreakableObject.h"
#include "world/DiamondPickup.h"
#include "world/HealthPickup.h"
#include "world/WeaponPickup.h"

using namespace kb;

namespace {

// Plays the authored levels with a real fighter to prove that what lies in them can be used. The
// first test takes the level names from LevelData, loads them in turn, and teleports the fighter
// onto weapons, health and diamonds before breaking the props with direct blows. The second hands
// control to the bot for one level and reads its counters afterwards. The fixture records the
// played sound names, from which the bot test learns that a weapon landed.
class LevelItems : public test::LevelFixture {
 protected:
  LevelItems() {
    // The callback captures this fixture, so it must not outlive it; the destructor clears it for
    // that reason.
    GameLinks::setSoundPlayer([this](std::string_view name, const Vec3*) { sounds.emplace_back(name); });
  }
  ~LevelItems() override { GameLinks::setSoundPlayer(nullptr); }
  int soundCount(const std::string& name) const {
    int n = 0;
    for (auto& s : sounds) n += s == name;
    return n;
  }
  std::vector<std::string> sounds;
};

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
      // Copied, because the pickup goes away once it is taken and the name is compared after that.
      const std::string name = p->weapon.weaponName;
      // Multiplying by (1, 0, 1) keeps x and z and drops the height, so the fighter stands on the
      // ground below the item.
      hero->transform().setPosition(p->transform().position() * Vec3(1, 0, 1));
      run(4);
      ASSERT_TRUE(combat->isItem_inRange) << name;
      InputManager::CombatInputEvent(INPUTACTION::PK_PICKUP);
      run(30);
      ASSERT_NE(combat->GetCurrentWeapon(), nullptr) << name;
      EXPECT_EQ(combat->GetCurrentWeapon()->weaponName, name);
    }
    health->CurrentHp = 1;
    const int balance = GLOBAL_VALUE::Diamond();
    // A Ref reads as empty once its object is destroyed, which is how the loop below sees that an
    // item was taken. The raw pickup pointers would dangle by then.
    std::vector<Ref<SceneObject>> taken;
    for (HealthPickup* p : healths) taken.emplace_back(&p->object());
    for (DiamondPickup* p : diamonds) taken.emplace_back(&p->object());
    for (auto& t : taken) {
      // Items must lie far enough apart that standing on one does not collect the next.
      ASSERT_TRUE(t) << "an item went while the fighter took another";
      hero->transform().setPosition(t->transform().position() * Vec3(1, 0, 1));
      run(3);
      EXPECT_FALSE(t) << "taken";
    }
    EXPECT_GT(health->CurrentHp, 1);
    // A diamond pickup pays 2, so three of them on a balance of 10 give 16.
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

TEST_F(LevelItems, TheBotsRunThroughLevelOneTakesAWeaponUsesItAndCollectsDiamonds) {
  GLOBAL_VALUE::currentLevel(1);
  ASSERT_TRUE(loadScene(w(), "Level1"));
  FighterBot bot;
  run(1);
  const std::string first = w().sceneName();
  // The limit is 18000 frames, 300 seconds at 60 steps a second, so a bot that gets stuck fails
  // the check below and does not hang the test.
  for (int frame = 0; frame < 60 * 300 && w().sceneName() == first; ++frame) {
    bot.tick(w());
    run(1);
  }
  EXPECT_NE(w().sceneName(), first) << "the bot finished the level";
  EXPECT_GE(bot.pickups.weaponsTaken, 1);
  EXPECT_GT(soundCount("BaseballBatHit") + soundCount("PipeHit"), 0) << "a weapon struck an enemy";
  EXPECT_GT(GLOBAL_VALUE::Diamond(), 0);
}

}  // namespace
