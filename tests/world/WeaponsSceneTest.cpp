// The three floor weapons of the Sandbox in the fighter's hand: picked up, swung or fired, worn out by
// their own rule, and broken into their end-state objects.

#include <gtest/gtest.h>

#include "ItemsFixture.h"
#include "world/Projectile.h"

using namespace kb;

namespace {

// Follows a floor weapon through its life in the fighter's hand: offered when near, taken by the
// pick-up input, spent by swings or shots, and turned into its end-state object. Tests place the
// fighter and send inputs, then compare the remaining uses, the sounds, the hits on targets and
// the roots in the scene. The bat wears by hits and the pipe and gun by use, which also decides
// which sound marks their end. The helpers wait for moves to finish, so tests that look inside a
// move step the time themselves.
class Weapons : public test::ItemsScene {};

TEST_F(Weapons, TheBatIsOfferedTakenIntoTheHandAndWornOnlyByTheBlowsThatLand) {
  takeWeapon("Weapon_Bat");
  EXPECT_EQ(countRoots("Weapon_Bat"), 0) << "the floor item is gone";
  EXPECT_EQ(soundCount("WeaponPickup"), 1);
  EXPECT_FALSE(combat->isItem_inRange);
  ASSERT_NE(handModel(), nullptr);
  EXPECT_EQ(handModel()->transform().parent(), &combat->weaponBone->transform());

  placeHero(Vec3(-1.1f, 0, 0), DIRECTION::Left);  // the dummy behind: a miss
  swing();
  // The bat starts with 4 uses, so this miss leaves it whole; the three hits below bring it to 1.
  EXPECT_EQ(combat->GetCurrentWeapon()->timesToUse, 4) << "a miss does not wear it";
  EXPECT_EQ(soundCount("WhooshHeavy"), 2) << "use sound and the clip's swing";

  placeHero(Vec3(-1.1f, 0, 0), DIRECTION::Right);
  for (int i = 0; i < 3; ++i) swing();
  EXPECT_EQ(dummy->hitsTaken, 3);
  EXPECT_EQ(dummy->lastMove, "WeaponAttack");
  EXPECT_EQ(combat->GetCurrentWeapon()->timesToUse, 1);
  EXPECT_EQ(soundCount("BaseballBatHit"), 3);
  EXPECT_EQ(countRoots("BatBroken"), 0);

  swing();  // the last use: it lands with the break sound and the bat is gone
  EXPECT_EQ(dummy->hitsTaken, 4);
  EXPECT_EQ(soundCount("BaseballBatBreak"), 1) << "a hit-worn weapon does not sound again when removed";
  EXPECT_EQ(combat->GetCurrentWeapon(), nullptr);
  EXPECT_EQ(countRoots("BatBroken"), 1);
  // The hand model must go with the weapon record, or the next weapon would share the bone with
  // it.
  EXPECT_EQ(combat->weaponBone->transform().childCount(), 0u) << "the hand is empty";

  act(INPUTACTION::PUNCH);  // an empty hand punches again
  EXPECT_EQ(state(), UNITSTATE::PUNCH);
}

TEST_F(Weapons, ThePipeWearsWithEverySwingAndBreaksAfterItsLastWithItsSound) {
  takeWeapon("Weapon_Pipe");
  placeHero(Vec3(-1.1f, 0, 0), DIRECTION::Left);  // nothing in reach: every swing misses
  // The pipe starts with 6 uses and loses one even on a miss, so five swings leave 1 and the sixth
  // breaks it.
  for (int i = 1; i <= 5; ++i) swing();
  ASSERT_NE(combat->GetCurrentWeapon(), nullptr);
  EXPECT_EQ(combat->GetCurrentWeapon()->timesToUse, 1);
  EXPECT_EQ(soundCount("Drop"), 0);
  swing();
  EXPECT_EQ(combat->GetCurrentWeapon(), nullptr);
  EXPECT_EQ(soundCount("Drop"), 1);
  EXPECT_EQ(countRoots("PipeBent"), 1);
  simulate(3.0);
  EXPECT_EQ(countRoots("PipeBent"), 0) << "the end state blinks out and removes itself";
}

TEST_F(Weapons, TheGunFiresOneBulletAUseThatStopsAtTheFirstEnemyUnlessItPierces) {
  takeWeapon("Weapon_Gun");
  // The fighter shoots from x 0.5 towards lower x, so the bullet meets the dummy before it can
  // reach this one.
  sparring->transform().setPosition(Vec3(-3.5f, 0, 0));  // a second enemy behind the dummy
  for (bool pierces : {false, true}) {
    SCOPED_TRACE(pierces ? "piercing" : "stopping");
    SceneObject* bullet = Content::of(w()).loadTemplate("Items/Bullet");
    ASSERT_NE(bullet, nullptr);
    // The setting is changed on the template, before the shot, because the bullet is created from
    // it when the gun fires. The second pass sets it again.
    bullet->getComponent<Projectile>()->destroyOnHit = !pierces;
    dummy->hitsTaken = sparring->hitsTaken = 0;
    placeHero(Vec3(0.5f, 0, 0), DIRECTION::Right);
    act(INPUTACTION::PUNCH);
    ASSERT_TRUE(stepUntil([&] { return countRoots("Bullet") == 1; }, 0.5)) << "no bullet spawned";
    const Vec3 muzzle = root("Bullet")->transform().position();
    // Facing right points towards lower x in this scene, so in front of the fighter means a
    // smaller x.
    EXPECT_LT(muzzle.x, pos().x) << "it starts at the muzzle, in front";
    EXPECT_GT(muzzle.y, 0.8f);
    simulate(1.5);
    // This holds for the piercing bullet too, which no hit removes.
    EXPECT_EQ(countRoots("Bullet"), 0);
    EXPECT_EQ(dummy->hitsTaken, 1);
    EXPECT_EQ(sparring->hitsTaken, pierces ? 1 : 0);
    EXPECT_EQ(dummy->lastMove, "WeaponShoot");
    EXPECT_EQ(barrel->hitsTaken, 0) << "only enemies are struck";
  }
  EXPECT_EQ(soundCount("GunShot"), 2);
  // The gun starts with 5 uses: the two shots above leave 3, and the three below empty it.
  EXPECT_EQ(combat->GetCurrentWeapon()->timesToUse, 3);
  for (int i = 0; i < 3; ++i) swing();
  EXPECT_EQ(combat->GetCurrentWeapon(), nullptr);
  EXPECT_EQ(soundCount("GunEmpty"), 1);
  EXPECT_EQ(countRoots("GunDropped"), 1);
}

TEST_F(Weapons, ASecondWeaponReplacesTheFirstWhichBreaksBeforeTheNewOneArrives) {
  takeWeapon("Weapon_Bat");
  standOn("Weapon_Pipe");
  // takeWeapon would wait 0.4 s and miss the moment between the two weapons. Here the old one is
  // gone by 0.15 s and the new one is held by 0.25 s.
  act(INPUTACTION::PK_PICKUP);
  EXPECT_EQ(state(), UNITSTATE::PICKUPITEM);
  simulate(0.15);
  EXPECT_EQ(combat->GetCurrentWeapon(), nullptr) << "the bat is gone at 0.1 s";
  EXPECT_EQ(countRoots("BatBroken"), 1);
  EXPECT_EQ(soundCount("BaseballBatBreak"), 0) << "a hit-worn weapon breaks silently";
  simulate(0.1);
  ASSERT_NE(combat->GetCurrentWeapon(), nullptr);
  EXPECT_EQ(combat->GetCurrentWeapon()->weaponName, "Lead pipe");
  EXPECT_EQ(combat->weaponBone->transform().childCount(), 1u) << "only the pipe in the hand";
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 0.3));
}

TEST_F(Weapons, APunchInTheAirWithAWeaponIsAJumpKickAndLeavesTheWeaponUnused) {
  takeWeapon("Weapon_Pipe");
  act(INPUTACTION::JUMP);
  simulate(0.1);
  act(INPUTACTION::PUNCH);
  EXPECT_EQ(state(), UNITSTATE::JUMPKICK);
  // The pipe still has its full 6 uses although it wears with use, because the air attack does not
  // count as one.
  EXPECT_EQ(combat->GetCurrentWeapon()->timesToUse, 6);
}

TEST_F(Weapons, WalkingIntoAndOutOfAWeaponsRangeOffersItOnceAndWithdrawsItOnce) {
  int offered = 0, withdrawn = 0;
  SceneObject* bat = root("Weapon_Bat");
  ASSERT_NE(bat, nullptr);
  const Vec3 at = bat->transform().position();
  placeHero(Vec3(at.x - 3.0f, 0, at.z), DIRECTION::Left);
  for (int i = 0; i < 60; ++i) {  // walk in, stand, walk out: the offer follows
    // Frames 0 to 30 walk in by 0.1 from 3 units away, frames 31 to 44 stand on the bat, and from
    // frame 45 the fighter is back at 3 units in a single jump.
    const float x = at.x - 3.0f + 0.1f * static_cast<float>(std::min(i, 30));
    const bool had = combat->isItem_inRange;
    hero->transform().setPosition(Vec3(i < 45 ? x : at.x - 3.0f, 0, at.z));
    step();
    // Comparing the flag before and after the step counts changes, so an offer that flickered
    // while the fighter stood still would give more than 1.
    offered += !had && combat->isItem_inRange;
    withdrawn += had && !combat->isItem_inRange;
  }
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(withdrawn, 1);
  EXPECT_EQ(combat->itemInRange.get(), nullptr);
}

TEST_F(Weapons, HeldWeaponsKeepTheirSizeOnAFighterModelOfAnyScale) {
  SceneObject* big = Content::of(w()).instantiate("Player/Hero");
  ASSERT_NE(big, nullptr);
  big->transform().setPosition(Vec3(-5, 0, 2));
  SceneObject* model = big->findChild("Model");
  ASSERT_NE(model, nullptr);
  model->transform().setLocalScale(Vec3(2.0f, 1.25f, 0.5f));
  step(2);
  auto* bigCombat = big->getComponent<PlayerCombat>();
  ASSERT_TRUE(bigCombat->weaponBone);
  // The bone carries the inverse of the model's scale on each axis, 1/2, 1/1.25 and 1/0.5, so the
  // two cancel out for whatever hangs under it.
  const Vec3 s = bigCombat->weaponBone->transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 0.5f);
  EXPECT_FLOAT_EQ(s.y, 0.8f);
  EXPECT_FLOAT_EQ(s.z, 2.0f);
}

}  // namespace
