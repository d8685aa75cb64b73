// Test helper: performs one player action on the store in argv[1] through GLOBAL_VALUE, and kills
// itself with SIGKILL at the argv[3]-th step of the store's file writes (0: never).
//   action_writer DIR buy|win STEP [split]
// "buy" spends 30 diamonds on "Fighter_Mei"; "win" stores the progress to the next level. "split"
// does the same with one store write per key, the way it must not be done, so that the test can show
// it would catch a half-stored action.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/GLOBAL_VALUE.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/SettingsStore.h"

namespace {
int g_killAt = 0;
int g_steps = 0;
void onStep(const char*) {
  if (++g_steps == g_killAt) ::raise(SIGKILL);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: action_writer DIR buy|win STEP [split]\n");
    return 2;
  }
  kb::setLogEcho(false);
  const std::string action = argv[2];
  g_killAt = std::atoi(argv[3]);
  const bool split = argc > 4 && std::string(argv[4]) == "split";
  kb::SettingsStore::setShared(kb::SettingsStore::open(argv[1]));
  kb::setAtomicWriteStepHook(onStep);
  bool ok = false;
  if (action == "buy") {
    if (split) {
      GLOBAL_VALUE::Diamond(GLOBAL_VALUE::Diamond() - 30);
      GLOBAL_VALUE::Bought("Fighter_Mei");
      ok = true;
    } else {
      ok = GLOBAL_VALUE::BuyWithDiamonds("Fighter_Mei", 30);
    }
  } else if (action == "win") {
    const int next = GLOBAL_VALUE::currentLevel() + 1;
    if (split) {
      GLOBAL_VALUE::currentLevel(next);
      if (GLOBAL_VALUE::levelReach() < next) GLOBAL_VALUE::levelReach(next);
      ok = true;
    } else {
      ok = GLOBAL_VALUE::StoreProgress(next);
    }
  }
  std::printf("%s after %d write steps\n", ok ? "done" : "refused", g_steps);
  return ok ? 0 : 1;
}
