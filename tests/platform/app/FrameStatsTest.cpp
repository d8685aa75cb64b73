// Frame-time percentiles of --frame-stats: nearest rank over the sorted times.

#include <gtest/gtest.h>

#include <vector>

#include "platform/app/FrameStats.h"

using namespace kb;

// The expected numbers pin the rounding: a rank that falls between two frames goes up to the next
// one.
TEST(FrameStats, PercentilesAreNearestRanksOfTheSortedTimes) {
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);  // 100 .. 1 ms, unsorted on purpose
  // In the last case the 90th percentile is rank 9 of 10, still 10 ms, while the 99th rounds 9.9
  // up to rank 10, the 40 ms frame. The mean is (9 * 10 + 40) / 10 = 13.
  const struct {
    const char* name;
    std::vector<double> ms;
    FrameTimeSummary want;
  } cases[] = {
      {"none", {}, {0, 0, 0, 0, 0, 0}},
      {"one", {7.0}, {1, 7, 7, 7, 7, 7}},
      {"hundred", hundred, {100, 50, 90, 99, 100, 50.5}},
      {"one slow frame", {10, 10, 10, 10, 10, 10, 10, 10, 10, 40}, {10, 10, 10, 40, 40, 13}},
  };
  for (const auto& c : cases) {
    const FrameTimeSummary s = summariseFrameTimes(c.ms);
    EXPECT_EQ(s.frames, c.want.frames) << c.name;
    EXPECT_DOUBLE_EQ(s.p50, c.want.p50) << c.name;
    EXPECT_DOUBLE_EQ(s.p90, c.want.p90) << c.name;
    EXPECT_DOUBLE_EQ(s.p99, c.want.p99) << c.name;
    EXPECT_DOUBLE_EQ(s.max, c.want.max) << c.name;
    EXPECT_DOUBLE_EQ(s.mean, c.want.mean) << c.name;
  }
}
