// The bot fights the Arena: deaths are announced once each and are traced. (It does not clear the
// Arena yet: an enemy lining up at its depth offset against the front wall stalls the fight.)

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "ArenaRun.h"
#include "bot/FighterBot.h"
#include "combat/HealthSystem.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "platform/core/World.h"

namespace {

TEST(ArenaBot, TheBotFightsTheArenaWithAFixedSeed) {
  ArenaRun run(1);
  FighterBot bot;
  std::vector<std::string> deaths;
  EnemyActions::OnUnitDestroy.subscribe([&](kb::SceneObject* u) { deaths.push_back(u->name()); });
  for (int frame = 0; frame < 60 * 120 && run.livingEnemies() > 0; ++frame) {
    run.step(1);
    bot.tick(*run.world);
    if (std::getenv("KB_BOT_TRACE") && frame % 60 == 0) {
      kb::SceneObject* f = run.world->findWithTag("Player");
      std::printf("t=%d fighter=(%.2f,%.2f) st=%d hp=%d living=%d\n", frame / 60,
                  f ? f->transform().position().x : 0, f ? f->transform().position().z : 0,
                  f ? (int)f->getComponent<UnitState>()->currentState : -1,
                  f ? f->getComponent<HealthSystem>()->CurrentHp : -1, run.livingEnemies());
      for (auto* e : run.world->findComponents<EnemyAI>())
        std::printf("   %s (%.2f,%.2f) st=%d hp=%d tac=%d\n", e->object().name().c_str(),
                    e->transform().position().x, e->transform().position().z, (int)e->enemyState,
                    e->getComponent<HealthSystem>()->CurrentHp, (int)e->enemyTactic);
    }
  }
  EXPECT_LE(run.livingEnemies(), 1);
  EXPECT_EQ(deaths.size(), 5u - static_cast<unsigned>(run.livingEnemies()));
  std::set<std::string> unique(deaths.begin(), deaths.end());
  EXPECT_GE(unique.size(), 3u);  // two Thugs share a name
  EXPECT_GT(bot.punchesThrown, 10);
}

}  // namespace
