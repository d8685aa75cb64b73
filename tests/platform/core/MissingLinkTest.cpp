// A link between subsystems that is not installed: one error line per link in the game, every report
// to a handler (the test harness fails the test with it), and a scope that expects them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MissingLink.h"

using namespace kb;

TEST(MissingLink, TheGameLogsOneErrorPerLinkAndAHandlerSeesEveryReport) {
  std::vector<std::string> seen;
  MissingLinkHandler previous = setMissingLinkHandler([&](std::string_view m) { seen.emplace_back(m); });
  reportMissingLink("Test::first", "nothing happens");
  reportMissingLink("Test::first", "nothing happens");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "LINK: no 'Test::first' installed; nothing happens");

  setMissingLinkHandler(nullptr);  // the game's reaction
  {
    LogCapture logs;
    for (int i = 0; i < 3; ++i) reportMissingLink("Test::second", "the step is skipped");
    reportMissingLink("Test::third", "the step is skipped");
    EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 2) << logs.text();
    EXPECT_EQ(logs.count("LINK: no 'Test::second' installed; the step is skipped"), 1);
  }
  {
    ExpectMissingLinks expected;
    reportMissingLink("Test::fourth", "x");
    reportMissingLink("Test::fourth", "x");
    EXPECT_EQ(expected.count(), 2);
  }
  setMissingLinkHandler(std::move(previous));
}
