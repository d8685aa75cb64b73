#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Operation.h"

namespace {

// The compiler checks a typed call's function; only the descriptions can say it is listed. Every
// typed call compiled into the game is recorded at load, so one pass finds any that is not.
TEST(GameTypedCalls, EveryFunctionCalledByTypeIsDescribed) {
  kb::LogCapture logs;
  const auto uses = kb::typedOperationUses();
  std::string missing;
  int game = 0;
  for (const auto& use : uses) {
    if (!use.resolved) missing += "\n  " + use.label + " (" + use.typeName + ")";
    if (use.label.find("kb::") == std::string::npos) ++game;
  }
  EXPECT_EQ(missing, "") << "typed calls to functions their type does not describe";
  EXPECT_GE(game, 5) << "the game's typed calls are recorded (scheduled Ready, SetZSpread, ...)";
}

}  // namespace
