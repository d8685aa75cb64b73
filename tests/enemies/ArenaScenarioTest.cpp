// The Arena scene end to end: tactics of the placed enemies, and the determinism guard.

#include <gtest/gtest.h>

#include "ArenaRun.h"
#include "combat/GameLinks.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "platform/core/World.h"

namespace {

// Changes whenever the Arena's content or the fight's rules change: update it deliberately.
constexpr std::uint64_t kArenaHash3600 = 0x0491b21c00f18974ull;

TEST(ArenaScenario, ThreeEngageAndTwoKeepTheMediumDistance) {
  ArenaRun run(3);
  // The fighter stands still and takes no blows, so the keepers' distances are measured from a fixed
  // point.
  kb::SceneObject* hero = run.world->findWithTag("Player");
  ASSERT_NE(hero, nullptr);
  if (kb::Component* combat = GameLinks::componentNamed(*hero, "PlayerCombat"))
    run.world->destroyNow(*combat);
  run.step(5 * 60);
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

}  // namespace
