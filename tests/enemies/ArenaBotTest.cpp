// The bot fights the Arena with a fixed seed and clears it: each enemy's death is announced once, the
// fighter survives, and a run of the game with --bot and --trace writes every death into the trace.
// KB_BOT_TRACE=1 prints the fight once a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "bot/ArenaRun.h"
#include "bot/FighterBot.h"
#include "combat/HealthSystem.h"
#include "combat/UnitAnimator.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "platform/anim/Animator.h"
#include "platform/app/Runner.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "player/InputManager.h"

namespace {

// Kept in alphabetical order because both tests sort the collected names before comparing; a new
// enemy must go in at its sorted place. The repeated "Thug" makes the comparison count deaths as
// well as kinds.
const std::vector<std::string> kArenaEnemies = {"Brawler", "Bruiser", "Runner", "Thug", "Thug"};

// Prints nothing when no object carries the Player tag. The time is in whole seconds (frame 150
// shows t=2), and positions are given on the ground plane, x and z.
void printFight(ArenaRun& run, int frame) {
  kb::SceneObject* f = run.world->findWithTag("Player");
  if (!f) return;
  std::printf("t=%d fighter=(%.2f,%.2f) st=%d hp=%d living=%d\n", frame / 60, f->transform().position().x,
              f->transform().position().z, static_cast<int>(f->getComponent<UnitState>()->currentState),
              f->getComponent<HealthSystem>()->CurrentHp, run.livingEnemies());
  for (auto* e : run.world->findComponents<EnemyAI>())
    std::printf("   %s (%.2f,%.2f) st=%d hp=%d tac=%d\n", e->object().name().c_str(),
                e->transform().position().x, e->transform().position().z, static_cast<int>(e->enemyState),
                e->getComponent<HealthSystem>()->CurrentHp, static_cast<int>(e->enemyTactic));
}

TEST(ArenaBot, TheBotClearsTheArenaWithAFixedSeedAndEachDeathIsAnnouncedOnce) {
  InputManager::clearStaticState();  // before the scene: the fighter subscribes to the input events
  ArenaRun run(1);
  FighterBot bot;
  std::vector<kb::SceneObject*> deaths;
  std::vector<std::string> names;
  // The name is copied while the event is delivered. The pointer is kept only as an identity for
  // the uniqueness check below and is not followed again.
  EnemyActions::OnUnitDestroy.subscribe([&](kb::SceneObject* u) {
    deaths.push_back(u);
    names.push_back(u->name());
  });
  const bool print = std::getenv("KB_BOT_TRACE") != nullptr;
  int frame = 0;
  // Allows 150 s at 60 frames a second, 9000 steps, and stops as soon as nobody is left, so the
  // frame count also tells how long the fight took. The bot ticks after the step and so decides on
  // the positions and states which that step left.
  for (; frame < 60 * 150 && run.livingEnemies() > 0; ++frame) {
    run.step(1);
    bot.tick(*run.world);
    if (print && frame % 60 == 0) printFight(run, frame);
  }
  EXPECT_EQ(run.livingEnemies(), 0) << "after " << frame / 60 << " s";
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, kArenaEnemies);
  // The set drops repeated pointers: six announcements for five enemies would give 5 against 6.
  // Names cannot show this, since two enemies share one.
  EXPECT_EQ(std::set<kb::SceneObject*>(deaths.begin(), deaths.end()).size(), deaths.size())
      << "an enemy died twice";
  kb::SceneObject* fighter = run.world->findWithTag("Player");
  ASSERT_NE(fighter, nullptr);
  EXPECT_GT(fighter->getComponent<HealthSystem>()->CurrentHp, 0) << "the fighter fell";
  EXPECT_GT(bot.punchesThrown, 10);
  EXPECT_GT(bot.blocks, 0) << "the bot never held defend against a blow";
  for (auto* im : run.world->findComponents<InputManager>())
    EXPECT_FALSE(im->enabled()) << "the bot holds the controls while it plays";
}

TEST(ArenaBot, EveryEnemyBlockNotBrokenByABlowPlaysItsWholeDefendClip) {
  // A block ends when its clip has played, or earlier when the next blow arrives (a hit reaction, a
  // knockdown or another block follows). A block that falls back to idle before its clip ends was cut.
  struct Watch {
    bool defending = false;
    float lastTime = 0.0f;
  };
  int blocks = 0, cut = 0;
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    InputManager::clearStaticState();
    ArenaRun run(seed);
    FighterBot bot;
    std::map<EnemyAI*, Watch> watch;
    for (int frame = 0; frame < 60 * 60 && run.livingEnemies() > 0; ++frame) {
      run.step(1);
      bot.tick(*run.world);
      for (EnemyAI* e : run.world->findComponents<EnemyAI>()) {
        const kb::Animator* a = e->animator ? e->animator->animator.get() : nullptr;
        if (!a) continue;
        Watch& w = watch[e];
        const bool now = a->currentStateName() == "Defend";
        if (now && (!w.defending || a->normalizedTime() < w.lastTime)) ++blocks;
        if (!now && w.defending && a->currentStateName() == "Idle" && w.lastTime < 0.9f) {
          ++cut;
          ADD_FAILURE() << e->object().name() << " stopped blocking at " << w.lastTime
                        << " of its clip, frame " << frame;
        }
        w.defending = now;
        if (now) w.lastTime = a->normalizedTime();
      }
    }
  }
  EXPECT_GT(blocks, 10) << "the enemies hardly blocked: the case shows nothing";
  EXPECT_EQ(cut, 0) << "of " << blocks << " blocks";
}

TEST(ArenaBot, AGameRunWithTheBotTracesEveryEnemyDeath) {
  kb::setLogEcho(false);
  // The enemy list, the death event and the input state are static and outlive a test. They are
  // emptied before the run because a handler left by an earlier test may refer to locals that are
  // gone.
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
  InputManager::clearStaticState();
  const auto trace = std::filesystem::temp_directory_path() / "kerbside_arena_bot_trace.jsonl";
  kb::RunOptions opt;
  opt.headless = true;
  opt.seconds = 150;
  opt.scene = "Arena";
  opt.seed = 1;
  opt.tracePath = trace.string();
  FighterBot::installInRunner();
  ASSERT_EQ(kb::run(opt), 0);

  std::ifstream in(trace);
  ASSERT_TRUE(in.good());
  std::vector<std::string> names;
  std::string line;
  // Starting at -1 makes a trace without any death fail the check that the last death came after
  // frame 0.
  std::int64_t lines = 0, lastDeathFrame = -1;
  while (std::getline(in, line)) {
    ++lines;
    // With exceptions turned off, a malformed line comes back as a discarded value, so the
    // assertion can print the line itself.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    // An event is a pair of name and value. The shape is tested first so that ev[0] is read only
    // from a pair; for enemyDeath the value is the bare name.
    for (const auto& ev : j["events"])
      if (ev.is_array() && ev.size() == 2 && ev[0] == "enemyDeath") {
        names.push_back(ev[1].get<std::string>());
        lastDeathFrame = j["frame"].get<std::int64_t>();
      }
  }
  // The bot ends the run one second after the fight is decided: a line for every frame up to then.
  EXPECT_GT(lines, lastDeathFrame);
  // With the last death at frame 3000, up to 3181 lines pass, while a run that went on for the
  // full 150 s would write about 9000.
  EXPECT_LE(lines, lastDeathFrame + 61 + 120) << "not the whole 150 s once the last enemy is down";
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, kArenaEnemies);
  EXPECT_GT(lastDeathFrame, 0);
  std::filesystem::remove(trace);
  EnemyManager::reset();
  EnemyActions::OnUnitDestroy.clear();
}

}  // namespace
