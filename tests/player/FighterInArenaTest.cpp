// The fighter against the real enemies of the Arena: attacks on a lying enemy, the lift's look-up of
// one, and the enemies switched off by the fighter's death.

#include <gtest/gtest.h>

#include <vector>

#include "bot/ArenaRun.h"
#include "combat/HealthSystem.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "platform/core/MissingLink.h"
#include "platform/core/World.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"
#include "player/PlayerLinks.h"
#include "player/SandboxRules.h"

using namespace kb;

namespace {

class FighterInArena : public ::testing::Test {
 protected:
  FighterInArena() {
    InputManager::clearStaticState();  // before the scene: the fighter subscribes to the input events
    run = std::make_unique<ArenaRun>(7);
    hero = run->world->findWithTag("Player");
    if (!hero) {
      ADD_FAILURE() << "no fighter in the Arena";
      return;
    }
    combat = hero->getComponent<PlayerCombat>();
    unit = hero->getComponent<UnitState>();
    health = hero->getComponent<HealthSystem>();
    enemies = run->world->findComponents<EnemyAI>();
  }
  ~FighterInArena() override {
    run.reset();
    InputManager::clearStaticState();
  }

  World& w() { return *run->world; }
  bool stepUntil(const std::function<bool()>& done, double seconds) {
    const double end = w().clock().gameTime() + seconds;
    while (w().clock().gameTime() < end) {
      if (done()) return true;
      w().step(1);
    }
    return done();
  }
  /// Keeps enemies [0, n) standing where they are put (they never spot the fighter) and removes the rest.
  void keepStill(std::size_t n) {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      if (i >= n) {
        w().destroyNow(enemies[i]->object());
        continue;
      }
      enemies[i]->targetSpotted = false;
      enemies[i]->sightDistance = 0.0f;
      enemies[i]->defendChance = 0.0f;
    }
    enemies.resize(std::min(n, enemies.size()));
  }
  void place(SceneObject& o, Vec3 p) {
    o.transform().setPosition(p);
    w().step(6);
  }

  std::unique_ptr<ArenaRun> run;
  SceneObject* hero = nullptr;
  PlayerCombat* combat = nullptr;
  UnitState* unit = nullptr;
  HealthSystem* health = nullptr;
  std::vector<EnemyAI*> enemies;
};

TEST_F(FighterInArena, ALyingEnemyAheadTakesAGroundPunchAndAGroundKickUnlessAStandingOneIsNearer) {
  ASSERT_NE(combat, nullptr);
  ASSERT_GE(enemies.size(), 2u);
  keepStill(2);
  EnemyAI& lying = *enemies[0];
  EnemyAI& standing = *enemies[1];
  place(standing.object(), Vec3(-6, 0, 0));
  place(*hero, Vec3(0, 0, 0));
  combat->currentDirection = DIRECTION::Right;  // screen-right: toward -x
  combat->TurnToDir(DIRECTION::Right);
  place(lying.object(), Vec3(-1.0f, 0, 0));

  // An ordinary punch knocks it down for real (one blow is its knockdown count).
  lying.knockdownHitCount = 1;
  lying.KnockdownTimeout = 5.0f;
  InputManager::CombatInputEvent(INPUTACTION::PUNCH);
  ASSERT_EQ(unit->currentState, UNITSTATE::PUNCH);
  ASSERT_TRUE(stepUntil([&] { return lying.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
      << "state " << static_cast<int>(lying.enemyState);
  w().step(40);  // the slide-out ends
  ASSERT_EQ(unit->currentState, UNITSTATE::IDLE);
  place(*hero, lying.transform().position() + Vec3(1.0f, 0, 0));  // it flew: step up to it
  EXPECT_TRUE(combat->NearbyEnemyDown());
  EXPECT_TRUE(combat->isEnemyDown_inRange) << "the lift's look-up finds it too";

  const int hp = lying.getComponent<HealthSystem>()->CurrentHp;
  InputManager::CombatInputEvent(INPUTACTION::PUNCH);
  EXPECT_EQ(unit->currentState, UNITSTATE::GROUNDPUNCH);
  ASSERT_TRUE(stepUntil([&] { return lying.enemyState == UNITSTATE::GROUNDHIT; }, 0.6));
  EXPECT_LT(lying.getComponent<HealthSystem>()->CurrentHp, hp) << "the ground punch lands";
  ASSERT_TRUE(stepUntil([&] { return unit->currentState == UNITSTATE::IDLE; }, 1.0));

  // The kick on a lying enemy, then what hides one: a nearer standing enemy, or facing away.
  lying.enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
  InputManager::CombatInputEvent(INPUTACTION::KICK);
  EXPECT_EQ(unit->currentState, UNITSTATE::GROUNDKICK);
  ASSERT_TRUE(stepUntil([&] { return unit->currentState == UNITSTATE::IDLE; }, 1.0));
  lying.enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
  standing.object().transform().setPosition(lying.transform().position() + Vec3(0.4f, 0, 0.3f));
  EXPECT_FALSE(combat->NearbyEnemyDown());
  standing.object().transform().setPosition(Vec3(-6, 0, 0));
  EXPECT_TRUE(combat->NearbyEnemyDown());
  combat->currentDirection = DIRECTION::Left;
  EXPECT_FALSE(combat->NearbyEnemyDown());
}

TEST_F(FighterInArena, AfterTheFightersDeathNoEnemyStartsAnAttack) {
  ASSERT_NE(health, nullptr);
  run->step(4 * 60);  // the engaging enemies have reached the fighter
  int attacksBefore = 0;
  std::vector<UNITSTATE> last;
  for (auto* e : enemies) last.push_back(e->enemyState);
  auto countAttacks = [&] {
    int n = 0;
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      if (enemies[i]->enemyState == UNITSTATE::ATTACK && last[i] != UNITSTATE::ATTACK) ++n;
      last[i] = enemies[i]->enemyState;
    }
    return n;
  };
  for (int f = 0; f < 4 * 60; ++f) {
    run->step(1);
    attacksBefore += countAttacks();
  }
  ASSERT_GT(attacksBefore, 0) << "the enemies fight a living fighter";

  health->SubstractHealth(1000);
  run->step(1);
  countAttacks();  // an attack started in the frame of the death does not count
  int attacksAfter = 0;
  for (int f = 0; f < 11 * 60; ++f) {
    run->step(1);
    attacksAfter += countAttacks();
  }
  EXPECT_EQ(attacksAfter, 0);
  for (auto* e : enemies) EXPECT_FALSE(e->enableAI) << e->object().name();
  auto rules = w().findComponents<SandboxRules>();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0]->gameOvers, 1) << "the game-over step runs once";
}

TEST_F(FighterInArena, AFighterWithoutAGameManagerLinkReportsItAndStillDies) {
  ASSERT_NE(health, nullptr);
  PlayerLinks::clear();
  ExpectMissingLinks expected;
  run->step(2);
  EXPECT_GE(expected.count(), 1) << "the deadly-ground probe reads the game manager every frame";
  const int before = expected.count();
  health->SubstractHealth(1000);
  run->step(1);
  EXPECT_GT(expected.count(), before) << "the game-over step is missing too";
  EXPECT_TRUE(combat->isDead);
  for (auto* e : enemies) EXPECT_FALSE(e->enableAI) << "the enemies are called directly";
}

}  // namespace
