// The Arena scene end to end: tactics of the placed enemies, and the determinism guard.

#include <gtest/gtest.h>

#include <ostream>

#include "bot/ArenaRun.h"
#include "combat/GameLinks.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "platform/core/World.h"
#include "player/InputManager.h"
#include "player/PlayerMovement.h"

namespace {

// Changes whenever the Arena's content or the fight's rules change: update it deliberately.
constexpr std::uint64_t kArenaHash3600 = 0x605c843662b80080ull;

TEST(ArenaScenario, ThreeEngageAndTwoKeepTheMediumDistance) {
  ArenaRun run(3);
  // The fighter stands still and takes no blows, so the keepers' distances are measured from a fixed
  // point.
  kb::SceneObject* hero = run.world->findWithTag("Player");
  ASSERT_NE(hero, nullptr);
  if (kb::Component* combat = GameLinks::componentNamed(*hero, "PlayerCombat"))
    run.world->destroyNow(*combat);
  run.step(7 * 60);  // the slowest keeper (the boss) walks in from 8.5 m
  auto enemies = run.world->findComponents<EnemyAI>();
  ASSERT_EQ(enemies.size(), 5u);
  ASSERT_EQ(EnemyManager::enemyList.size(), 5u);
  int engaging = 0;
  for (std::size_t i = 0; i < EnemyManager::enemyList.size(); ++i) {
    auto* e = EnemyManager::enemyList[i]->getComponent<EnemyAI>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->enemyTactic, i < 3 ? ENEMYTACTIC::ENGAGE : ENEMYTACTIC::KEEPMEDIUMDISTANCE) << i;
    EXPECT_TRUE(e->targetSpotted);
    if (e->enemyTactic == ENEMYTACTIC::ENGAGE) {
      ++engaging;
    } else {
      // Keepers hold between their distance less the margin and their distance (slack for physics).
      EXPECT_GE(e->distance, e->midRangeDistance - e->RangeMarging - 0.25f) << e->object().name();
      EXPECT_LE(e->distance, e->midRangeDistance + 0.25f) << e->object().name();
    }
  }
  EXPECT_EQ(engaging, 3);
}

TEST(ArenaScenario, AFixedSeedFightHashesTheSameEveryRun) {
  std::uint64_t first = 0;
  {
    ArenaRun run(42);
    run.step(3600);
    first = run.checksum();
  }
  ArenaRun again(42);
  again.step(3600);
  EXPECT_EQ(again.checksum(), first);
  EXPECT_EQ(first, kArenaHash3600) << std::hex << "hash 0x" << first;
}

struct AirborneCase {
  bool attackPlayerAirborne;
  bool attacksMidJump;
};
inline void PrintTo(const AirborneCase& c, std::ostream* os) {
  *os << (c.attackPlayerAirborne ? "airborne attacks allowed" : "airborne attacks not allowed");
}

class ArenaAirborne : public ::testing::TestWithParam<AirborneCase> {};

TEST_P(ArenaAirborne, AnEnemyAttacksAJumpingFighterOnlyWhenAllowed) {
  // One enemy stands in its attack band beside the real fighter and may attack again 0.2 s after its
  // last blow; the fighter jumps at once and stays in the air longer than that.
  const AirborneCase c = GetParam();
  InputManager::clearStaticState();  // before the scene: the fighter subscribes to the input events
  ArenaRun run(5);
  kb::SceneObject* hero = run.world->findWithTag("Player");
  ASSERT_NE(hero, nullptr);
  auto* move = hero->getComponent<PlayerMovement>();
  ASSERT_NE(move, nullptr);
  auto enemies = run.world->findComponents<EnemyAI>();
  ASSERT_FALSE(enemies.empty());
  EnemyAI* e = enemies.front();
  for (std::size_t i = 1; i < enemies.size(); ++i) run.world->destroyNow(enemies[i]->object());
  e->transform().setPosition(hero->transform().position() + kb::Vec3(1.0f, 0.0f, 0.0f));
  e->AttackPlayerAirborne = c.attackPlayerAirborne;
  e->attackInterval = 0.2f;
  e->targetSpotted = true;
  run.step(1);
  e->lastAttackTime = static_cast<float>(run.world->clock().gameTime());

  InputManager::CombatInputEvent(INPUTACTION::JUMP);
  run.step(1);
  ASSERT_TRUE(move->jumpInProgress);
  int airborneFrames = 0;
  bool attackedMidJump = false;
  for (int frame = 0; frame < 180 && move->jumpInProgress; ++frame, ++airborneFrames) {
    run.step(1);
    if (move->jumpInProgress && e->enemyState == UNITSTATE::ATTACK) attackedMidJump = true;
  }
  EXPECT_GT(airborneFrames, 20) << "the jump outlasts the enemy's 0.2 s interval";
  EXPECT_FALSE(move->jumpInProgress) << "the fighter landed";
  EXPECT_EQ(attackedMidJump, c.attacksMidJump);
  // Back on the ground the fighter is fair game either way.
  bool attackedLater = attackedMidJump;
  for (int frame = 0; frame < 120 && !attackedLater; ++frame) {
    run.step(1);
    attackedLater = e->enemyState == UNITSTATE::ATTACK;
  }
  EXPECT_TRUE(attackedLater);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArenaAirborne,
                         ::testing::Values(AirborneCase{false, false}, AirborneCase{true, true}),
                         [](const ::testing::TestParamInfo<AirborneCase>& i) {
                           return i.param.attackPlayerAirborne ? std::string("AirborneAttacksAllowed")
                                                               : std::string("AirborneAttacksForbidden");
                         });

}  // namespace
