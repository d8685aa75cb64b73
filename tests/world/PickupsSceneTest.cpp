// Health and diamond pickups of the Sandbox: taken by distance in the late step, once each; the balance
// kept in the settings store across a restart; and a fighter that replaces the first still picks up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ItemsFixture.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/store/SettingsStore.h"
#include "world/DiamondPickup.h"

using namespace kb;

namespace {

// Checks who gets a pickup, how much it gives and that it is used up once. Tests put a fighter
// near an item, step the world, then read health, the diamond balance and whether the Ref to the
// item has emptied. The balance lives in the process-wide settings store, so the fixture swaps in
// an in-memory store and puts the former one back at the end. Bare pickups give exact distances,
// while the Sandbox's own items check the authored amounts.
class Pickups : public test::ItemsScene {
 protected:
  // setShared hands back the store it replaces; holding it here keeps it alive until the
  // destructor returns it.
  Pickups() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) {}
  ~Pickups() override { SettingsStore::setShared(std::move(m_previous)); }

  /// A bare health pickup (no body, no look) at `at`, so distances are exact.
  HealthPickup& bareHealth(Vec3 at, int restore) {
    SceneObject& o = spawn("TestHealth");
    o.transform().setPosition(at);
    auto* h = o.addComponent<HealthPickup>();
    h->RestoreHP = restore;
    h->pickupSFX = "HealthPickup";
    return *h;
  }
  /// A second fighter, as a revive would create it.
  SceneObject* newFighter(Vec3 at) {
    SceneObject* f = Content::of(w()).instantiate("Player/Hero");
    if (f) f->transform().setPosition(at);
    return f;
  }

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(Pickups, HealthIsTakenJustInsideTheRangeAndNotAtIt) {
  struct Case {
    float distance;
    bool taken;
  };
  placeHero(Vec3(2, 0, 0), DIRECTION::Left);
  // The range is a strict comparison: 0.99 is taken, while exactly 1.0 is not.
  for (Case c : {Case{0.99f, true}, Case{1.0f, false}, Case{1.5f, false}}) {
    SCOPED_TRACE(c.distance);
    body->isKinematic = true;  // stands exactly where it was put
    health->CurrentHp = 50;
    const Ref<SceneObject> p(&bareHealth(pos() + Vec3(c.distance, 0, 0), 5).object());
    step();
    EXPECT_EQ(!p, c.taken);
    EXPECT_EQ(health->CurrentHp, c.taken ? 55 : 50);
    // An untaken pickup is removed so that the next case has just its own in the world.
    if (p) w().destroy(*p);
    step();
  }
}

TEST_F(Pickups, HealthNeverRisesPastTheMaximumAndIsConsumedEvenAtFullHealth) {
  struct Case {
    int hp, restore, expected;
  };
  health->MaxHp = 20;
  // 18 + 5 would be 23 and is cut to 20; 20 stays 20; 3 + 5 gives 8, below the limit.
  for (Case c : {Case{18, 5, 20}, Case{20, 5, 20}, Case{3, 5, 8}}) {
    health->CurrentHp = c.hp;
    const Ref<SceneObject> p(&bareHealth(pos(), c.restore).object());
    step(2);
    EXPECT_EQ(health->CurrentHp, c.expected) << c.hp << " + " << c.restore;
    EXPECT_FALSE(p) << "consumed";
  }
  EXPECT_EQ(soundCount("HealthPickup"), 3);
}

TEST_F(Pickups, TheSandboxHealthAndDiamondAreTakenByWalkingOverThem) {
  health->CurrentHp = 40;
  standOn("HealthPickup");
  // The Sandbox pickup restores 25, so 40 becomes 65.
  EXPECT_EQ(health->CurrentHp, 65);
  EXPECT_EQ(countRoots("HealthPickup"), 0);
  EXPECT_GE(countRoots("HealthEffect"), 1);
  GLOBAL_VALUE::Diamond(7);
  standOn("DiamondPickup");
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 9);
  EXPECT_EQ(soundCount("DiamondPickup"), 1);
  EXPECT_EQ(countRoots("DiamondPickup"), 0);
}

TEST_F(Pickups, DiamondsCollectedStayInTheBalanceAfterARestart) {
  // The process id keeps test runs at the same time out of each other's directory, and the removal
  // below clears what an earlier run with the same id left.
  const auto dir = std::filesystem::temp_directory_path() / ("kb-diamonds-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  SettingsStore::setShared(SettingsStore::open(dir));
  standOn("DiamondPickup");
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 2);

  SettingsStore::setShared(SettingsStore::open(dir));  // the next run of the game
  reload(1);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 2);
  standOn("DiamondPickup");
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 4);
  // The store on the directory is let go before its files are deleted.
  SettingsStore::setShared(SettingsStore::createInMemory());
  std::filesystem::remove_all(dir);
}

TEST_F(Pickups, AFighterThatReplacesTheFirstStillPicksUpEveryKind) {
  const Vec3 start = pos();
  // From the next step on, the fixture's hero, health and combat pointers refer to a destroyed
  // fighter, so the rest of the test uses the new one's components.
  w().destroy(*hero);
  step();
  SceneObject* next = newFighter(start);
  ASSERT_NE(next, nullptr);
  step(5);
  auto* nextHealth = next->getComponent<HealthSystem>();
  auto* nextCombat = next->getComponent<PlayerCombat>();
  nextHealth->CurrentHp = 10;
  GLOBAL_VALUE::Diamond(0);
  for (const char* item : {"HealthPickup", "DiamondPickup", "Weapon_Gun"}) {
    SceneObject* o = root(item);
    ASSERT_NE(o, nullptr) << item;
    next->transform().setPosition(o->transform().position() * Vec3(1, 0, 1));
    step(4);
  }
  // 10 + 25 from the Sandbox pickup.
  EXPECT_EQ(nextHealth->CurrentHp, 35);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 2);
  EXPECT_EQ(nextCombat->itemInRange.get(), root("Weapon_Gun")) << "the weapon is offered to the new fighter";
  WeaponPickup::updatePlayer();
  // The destroyed fighter must be gone from the list: one Hero is named, not two.
  EXPECT_TRUE(logs.contains("UpdatePlayer: Players = Hero; ")) << logs.text();
}

TEST_F(Pickups, TwoFightersReachingAPickupInTheSameFrameTakeItOnce) {
  SceneObject* second = newFighter(pos() + Vec3(0, 0, 0.5f));
  ASSERT_NE(second, nullptr);
  step(5);
  auto* secondHealth = second->getComponent<HealthSystem>();
  health->CurrentHp = secondHealth->CurrentHp = 10;
  GLOBAL_VALUE::Diamond(0);
  for (const char* item : {"HealthPickup", "DiamondPickup"}) {
    const Vec3 at = root(item)->transform().position() * Vec3(1, 0, 1);
    // Both fighters stand 0.2 from the item, on opposite sides, so both are within range in the
    // same late step.
    hero->transform().setPosition(at + Vec3(0.2f, 0, 0));
    second->transform().setPosition(at - Vec3(0.2f, 0, 0));
    step(3);
  }
  // 10 + 10 + 25 is 45; healing both would give 70.
  EXPECT_EQ(health->CurrentHp + secondHealth->CurrentHp, 45) << "one of them healed, once";
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 2);

  SceneObject* gun = root("Weapon_Gun");
  ASSERT_NE(gun, nullptr);
  // Both messages arrive with no step between them, so the item still exists for the second and
  // has to refuse it itself.
  gun->sendMessage("OnPickup", OpArg(hero));
  gun->sendMessage("OnPickup", OpArg(second));  // the same frame
  step();
  EXPECT_NE(combat->GetCurrentWeapon(), nullptr);
  EXPECT_EQ(second->getComponent<PlayerCombat>()->GetCurrentWeapon(), nullptr);
}

TEST_F(Pickups, APlayerWithoutHealthIsLoggedAndThePickupIsStillConsumed) {
  SceneObject& ghost = spawn("Ghost");
  ghost.setTag("Player");
  ghost.transform().setPosition(Vec3(30, 0, 30));
  // Half a unit from the ghost is within range. The tag alone makes the ghost a player here, as it
  // has no HealthSystem.
  const Ref<SceneObject> p(&bareHealth(Vec3(30, 0, 30.5f), 5).object());
  step();
  EXPECT_FALSE(p) << "consumed";
  EXPECT_TRUE(logs.contains("no health system found on GameObject 'Ghost'.")) << logs.text();
}

}  // namespace
