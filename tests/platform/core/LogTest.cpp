#include <gtest/gtest.h>

#include "platform/core/Log.h"

using namespace kb;

TEST(Log, CapturesLinesVerbatimWithTheirLevelAndNests) {
  LogCapture outer;
  logInfo("no player combat component found on gameObject 'Hero'.");
  {
    LogCapture inner;
    logWarning("value {} of {}", 3, "x");
    EXPECT_EQ(inner.lines().size(), 1u);
    EXPECT_EQ(inner.lines()[0].text, "value 3 of x");
  }
  logError("braces {} stay when no arguments are given");
  ASSERT_EQ(outer.lines().size(), 3u);
  EXPECT_EQ(outer.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(outer.lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(outer.lines()[2].text, "braces {} stay when no arguments are given");
  EXPECT_EQ(outer.countAtLeast(LogLevel::Warning), 2);
  EXPECT_EQ(outer.count("gameObject"), 1);
}
