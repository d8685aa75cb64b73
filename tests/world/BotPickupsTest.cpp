// The fighter bot uses the floor items it passes in the Sandbox: health when hurt, a weapon for an
// empty hand, diamonds on its way.

#include <gtest/gtest.h>

#include "ItemsFixture.h"
#include "bot/FighterBot.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/store/SettingsStore.h"

using namespace kb;

namespace {

class BotItems : public test::ItemsScene {
 protected:
  BotItems() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) {}
  ~BotItems() override { SettingsStore::setShared(std::move(m_previous)); }
  /// Runs the bot for `seconds`.
  void play(FighterBot& bot, double seconds) {
    const double end = now() + seconds;
    while (now() < end) {
      bot.tick(w());
      step();
    }
  }

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(BotItems, AHurtBotWalksOverHealthAndAnEmptyHandedOneTakesAWeapon) {
  placeHero(Vec3(9.5f, 0, 0), DIRECTION::Left);  // between the weapons and the health
  health->CurrentHp = 30;
  FighterBot bot;
  play(bot, 8.0);
  EXPECT_EQ(health->CurrentHp, 55) << "one health pickup taken";
  ASSERT_NE(combat->GetCurrentWeapon(), nullptr) << "a weapon in the hand";
  EXPECT_EQ(bot.pickups.weaponsTaken, 1);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 2) << "the diamond nearby collected";
}

TEST_F(BotItems, AHealthyBotWithAWeaponLeavesHealthAndWeaponsLying) {
  takeWeapon("Weapon_Gun");
  placeHero(Vec3(10.5f, 0, -1), DIRECTION::Left);
  FighterBot bot;
  play(bot, 3.0);
  EXPECT_EQ(countRoots("HealthPickup"), 1);
  EXPECT_EQ(countRoots("Weapon_Bat") + countRoots("Weapon_Pipe"), 2);
  EXPECT_EQ(combat->GetCurrentWeapon()->weaponName, "Pistol");
}

}  // namespace
