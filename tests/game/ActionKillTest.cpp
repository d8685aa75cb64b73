// Kills a process at every step of the store writes of a purchase and of a won level's progress, and
// checks that each action is on disk whole or not at all.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

extern char** environ;

using namespace kb;
namespace fs = std::filesystem;

namespace {

struct Saved {
  int diamond = 0;
  bool bought = false;
  int currentLevel = 0;
  int levelReach = 0;
  bool operator==(const Saved&) const = default;
};

Saved readBack(const fs::path& dir) {
  auto store = SettingsStore::open(dir);
  return {store->getInt("Diamond", 0), store->getInt("boughtFighter_Mei", 0) == 1,
          store->getInt("currentLevel", 1), store->getInt("levelReach", 1)};
}

void prepare(const fs::path& dir, const Saved& s) {
  fs::remove_all(dir);
  auto store = SettingsStore::open(dir);
  ASSERT_TRUE(store->setAll({{"Diamond", s.diamond},
                             {"currentLevel", s.currentLevel},
                             {"levelReach", s.levelReach},
                             {"Padding", std::string(4000, 'p')}}));
}

/// Runs the writer; returns true when it was killed (false: it finished the action).
bool run(const fs::path& dir, const char* action, int killAt, bool split) {
  std::string program = KB_ACTION_WRITER, dirArg = dir.string(), actionArg = action,
              stepArg = std::to_string(killAt), splitArg = split ? "split" : "whole";
  char* argv[] = {program.data(), dirArg.data(), actionArg.data(), stepArg.data(), splitArg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << "cannot start " << program;
  if (spawned != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    return true;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return false;
}

struct Tally {
  int kills = 0;
  int halfStored = 0;
  std::string firstHalf;
};

/// Kills the writer at each step of `action`'s writes, from a state that varies with `round`, and
/// counts the runs whose file holds neither the state before nor the one after.
void killAtEveryStep(const fs::path& dir, const char* action, bool split, int round, Tally& tally) {
  const Saved before{100 + round, false, 1 + round % 29, 1 + round % 29 + (round % 3 == 0 ? 0 : 2)};
  Saved after = before;
  if (std::string(action) == "buy") {
    after.diamond -= 30;
    after.bought = true;
  } else {
    after.currentLevel += 1;
    after.levelReach = std::max(after.levelReach, after.currentLevel);
  }
  for (int step = 1;; ++step) {
    prepare(dir, before);
    const bool killed = run(dir, action, step, split);
    const Saved onDisk = readBack(dir);
    if (!killed) {
      EXPECT_EQ(onDisk, after) << action << " finished but is not stored";
      return;
    }
    ++tally.kills;
    if (!(onDisk == before) && !(onDisk == after)) {
      if (tally.halfStored++ == 0)
        tally.firstHalf = std::string(action) + " killed at write step " + std::to_string(step);
    }
  }
}

int rounds() {
  const char* env = std::getenv("KB_KILL_ROUNDS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 10;
}

}  // namespace

TEST(ActionKill, APurchaseAndAWonLevelAreStoredWholeOrNotAtAllAtEveryKill) {
  setLogEcho(false);
  const fs::path dir = fs::temp_directory_path() / ("kb-action-kill-" + std::to_string(::getpid()));
  Tally tally;
  for (int round = 0; round < rounds(); ++round) {
    killAtEveryStep(dir, "buy", false, round, tally);
    killAtEveryStep(dir, "win", false, round, tally);
  }
  fs::remove_all(dir);
  EXPECT_EQ(tally.halfStored, 0) << "first: " << tally.firstHalf;
  // Five steps per write, one write per action: every step of both actions was a kill point.
  EXPECT_EQ(tally.kills, rounds() * 2 * 5);
  RecordProperty("kills", tally.kills);
  RecordProperty("halfStored", tally.halfStored);
}

// The same harness over one write per key finds the half-stored actions: it can fail.
TEST(ActionKill, TheHarnessCatchesAnActionSplitOverTwoWrites) {
  setLogEcho(false);
  const fs::path dir = fs::temp_directory_path() / ("kb-action-split-" + std::to_string(::getpid()));
  Tally buy, win;
  killAtEveryStep(dir, "buy", true, 0, buy);
  killAtEveryStep(dir, "win", true, 0, win);
  fs::remove_all(dir);
  EXPECT_EQ(buy.kills, 10);
  // Killed after the first write landed (its rename, its directory sync) and before the second one's
  // rename: the diamonds spent and the fighter not owned; the level stored without its reach.
  EXPECT_EQ(buy.halfStored, 5) << buy.firstHalf;
  EXPECT_EQ(win.halfStored, 5) << win.firstHalf;
}
