// The pistol in the first level, with its real fighter, enemies and bullet: a bullet is an ordinary
// blow on the enemy it reaches, however far it flew and whatever the fighter does meanwhile, and it
// passes through the dead.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "LevelFixture.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/physics/RigidBody.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"
#include "world/Projectile.h"

using namespace kb;

namespace {

// Plays the real first level: SetUp loads it, lets the first wave arrive and parks those enemies
// aside with their AI off, then each test places the ones it needs along the fighter's facing.
// Shots and lifts go in through the static CombatInputEvent, and frames run until an enemy's
// health changes. Health is read just before the blow, so a test must finish its placing, and any
// kill it stages, first.
class Gun : public test::LevelFixture {
 protected:
  Gun() : LevelFixture(5) {}

  void SetUp() override {
    GLOBAL_VALUE::currentLevel(1);
    ASSERT_TRUE(loadScene(w(), "Level1"));
    runSeconds(1.5);
    pc = PlayerCombat::instance.get();
    ASSERT_NE(pc, nullptr);
    for (EnemyAI* e : w().findComponents<EnemyAI>())
      if (!e->isDead && e->object().activeInHierarchy()) enemies.push_back(e);
    ASSERT_GE(enemies.size(), 2u) << "the first wave brings at least two enemies";
    // The others watch from the back of the street, out of the line of fire.
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      enemies[i]->enableAI = false;
      const Vec3 f = fighter().transform().position();
      enemies[i]->transform().setPosition({f.x + facing() * (2.0f + static_cast<float>(i)), f.y, -3.0f});
    }
    run(2);
    // Turns off the components only; the tests' own calls to the static CombatInputEvent must
    // still reach the fighter.
    for (InputManager* im : w().findComponents<InputManager>()) im->setEnabled(false);
  }

  SceneObject& fighter() { return pc->object(); }
  float facing() const { return static_cast<float>(pc->currentDirection); }
  Vec3 ahead(float dx) {
    const Vec3 f = fighter().transform().position();
    return {f.x + facing() * dx, f.y, f.z};
  }
  UNITSTATE fighterState() { return fighter().getComponent<UnitState>()->currentState; }
  int hp(const EnemyAI& e) { return e.getComponent<HealthSystem>()->CurrentHp; }

  /// Stands `e` at `pos`, still, never blocking and with no blows of its own.
  void place(EnemyAI& e, Vec3 pos) {
    placeStill(e, pos);
    // placeStill turns the AI back on, so a block has to be ruled out here or it could spoil the
    // exact damage checks.
    e.defendChance = 0.0f;
    e._knockdownCount = 0;
  }
  /// The pistol dropped at the fighter's feet and taken.
  void takeGun() {
    SceneObject* proto = Content::of(w()).loadTemplate("Items/Weapon_Gun");
    ASSERT_NE(proto, nullptr);
    ASSERT_NE(w().clone(*proto, fighter().transform().position(), identityQuat()), nullptr);
    ASSERT_TRUE(runUntil([&] { return pc->isItem_inRange; }, 1.0)) << "the gun is not offered";
    InputManager::CombatInputEvent(INPUTACTION::PK_PICKUP);
    ASSERT_TRUE(runUntil([&] { return pc->GetCurrentWeapon() != nullptr; }, 1.0)) << "the gun was not taken";
    // A caller's next PUNCH must find the fighter free to shoot, so the pick-up move is waited out
    // here.
    ASSERT_TRUE(runUntil([&] { return fighterState() == UNITSTATE::IDLE; }, 1.0));
  }
  /// A bullet as the gun fires it, flying toward `e` from `metres` in front of it.
  void bulletAt(EnemyAI& e, float metres) {
    SceneObject* proto = Content::of(w()).loadTemplate("Items/Bullet");
    ASSERT_NE(proto, nullptr);
    // Starts between fighter and target: for an enemy 10 m ahead and 0.5 metres, the bullet
    // appears 9.5 m ahead and flies the way the fighter faces.
    const Vec3 p = e.transform().position() + Vec3(-facing() * metres, 1.2f, 0.0f);
    SceneObject* b = w().clone(*proto, p, identityQuat());
    ASSERT_NE(b, nullptr);
    auto* projectile = b->getComponent<Projectile>();
    ASSERT_NE(projectile, nullptr);
    DamageObject d;
    d.damage = 12;
    d.animTrigger = "WeaponShoot";
    d.inflictor = &fighter();
    projectile->SetDamage(d);
    projectile->direction = pc->currentDirection;
  }

  PlayerCombat* pc = nullptr;
  std::vector<EnemyAI*> enemies;
};

struct Range {
  float metres;
};
// googletest finds this by argument type and prints a failing case as "8 m" instead of raw bytes.
inline void PrintTo(const Range& c, std::ostream* os) { *os << c.metres << " m"; }

class GunRange : public Gun, public ::testing::WithParamInterface<Range> {};

TEST_P(GunRange, AShotTakesTheGunsDamageFromAStandingEnemyAtAnyDistanceItReaches) {
  takeGun();
  // An ASSERT inside takeGun returns only from takeGun, so the test has to stop itself when the
  // gun was not taken.
  ASSERT_FALSE(HasFatalFailure());
  EnemyAI& e = *enemies[0];
  place(e, ahead(GetParam().metres));
  run(3);
  const int before = hp(e);
  InputManager::CombatInputEvent(INPUTACTION::PUNCH);
  EXPECT_EQ(fighterState(), UNITSTATE::USEWEAPON);
  ASSERT_TRUE(runUntil([&] { return hp(e) != before; }, 1.5)) << "the bullet did nothing";
  // Exact equality also catches a bullet counted twice in the frame that ended the wait.
  EXPECT_EQ(hp(e), before - 12);
  EXPECT_EQ(e.enemyState, UNITSTATE::KNOCKDOWN) << "the gun's move knocks down";
}

INSTANTIATE_TEST_SUITE_P(Cases, GunRange, ::testing::Values(Range{2.0f}, Range{8.0f}, Range{14.0f}),
                         [](const auto& info) {
                           // Whole metres give valid, distinct names such as 8m; ranges of 2.0 and
                           // 2.5 would both become 2m and clash.
                           return std::to_string(static_cast<int>(info.param.metres)) + "m";
                         });

TEST_F(Gun, ABulletLandingDuringALiftHitsItsTargetAndTheLiftStillTakesTheLyingEnemy) {
  EnemyAI& lying = *enemies[0];
  EnemyAI& far = *enemies[1];
  place(lying, ahead(1.0f));
  lying.startRoutine(lying.KnockDownSequence(Ref<SceneObject>(&fighter())));
  ASSERT_TRUE(runUntil([&] { return lying.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0));
  runSeconds(0.55);
  const Vec3 spot = ahead(1.0f);
  // The knock-down may have shifted the body, so it goes back to 1 m ahead in x and z while
  // keeping its lying height.
  lying.transform().setPosition({spot.x, lying.transform().position().y, spot.z});
  place(far, ahead(10.0f));
  run(3);
  const int before = hp(far);

  InputManager::CombatInputEvent(INPUTACTION::PK_PICKUP);
  ASSERT_EQ(fighterState(), UNITSTATE::PK_PICKUP);
  // Half a metre out, so that the hit lands while the lift is still under way.
  bulletAt(far, 0.5f);
  ASSERT_TRUE(runUntil([&] { return hp(far) != before; }, 0.5)) << "the bullet did nothing";
  EXPECT_EQ(hp(far), before - 12);
  EXPECT_NE(pc->carriedEnemy(), &far.object()) << "the far enemy is not put on the fighter's hand";
  EXPECT_NE(far.enemyState, UNITSTATE::PK_BePICKUP);
  EXPECT_TRUE(runUntil([&] { return pc->carriedEnemy() == &lying.object(); }, 1.5))
      << "the lift takes the lying enemy";
}

TEST_F(Gun, ABulletPassesThroughADeadBodyToTheLivingEnemyBehind) {
  takeGun();
  ASSERT_FALSE(HasFatalFailure());
  EnemyAI& dead = *enemies[0];
  EnemyAI& alive = *enemies[1];
  // Both stand on one line, so a bullet has to cross the body at 3 m before it can reach the enemy
  // at 6 m.
  place(dead, ahead(3.0f));
  place(alive, ahead(6.0f));
  run(3);
  dead.getComponent<HealthSystem>()->SubstractHealth(1000);
  run(2);
  ASSERT_TRUE(dead.isDead);
  const int before = hp(alive);
  InputManager::CombatInputEvent(INPUTACTION::PUNCH);
  ASSERT_TRUE(runUntil([&] { return hp(alive) != before; }, 1.5)) << "the body stopped the bullet";
  EXPECT_EQ(hp(alive), before - 12);
}

}  // namespace
