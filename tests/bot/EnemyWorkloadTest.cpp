// The enemy benchmark's workload: a street that holds every enemy, all of them acting, the counts the
// RESULT line reports, and the same figures from the same seed.

#include <gtest/gtest.h>

#include <ostream>

#include "bot/ArenaBenchmark.h"

namespace {

struct WorkloadCase {
  int n;
  int frames;
  int physicsHz;
  std::uint64_t steps;  // physics steps owed by `frames` frames at 60 per second
};
inline void PrintTo(const WorkloadCase& c, std::ostream* os) {
  *os << "N=" << c.n << ", " << c.frames << " frames, physics " << c.physicsHz << " Hz";
}

class EnemyWorkload : public ::testing::TestWithParam<WorkloadCase> {};

TEST_P(EnemyWorkload, KeepsEveryEnemyOnTheStreetAliveAndActing) {
  const WorkloadCase c = GetParam();
  BenchOptions o;
  o.n = c.n;
  o.frames = c.frames;
  o.physicsHz = c.physicsHz;
  const BenchResult r = measureArenaWorkload(o);
  EXPECT_EQ(r.offStreet, 0) << "the street and its walls must hold the whole grid";
  EXPECT_EQ(r.living, c.n) << "nobody dies in the workload, so N stays N";
  EXPECT_EQ(r.physicsSteps, c.steps);
  EXPECT_GT(r.attacks, 0u);
  EXPECT_GT(r.hitChecks, 0u);
  // Walking enemies probe ground, wall and cliff every frame; those at the fighter attack instead.
  EXPECT_GT(r.probes, static_cast<std::uint64_t>(c.n) * c.frames) << "most enemies walk and probe";
}

INSTANTIATE_TEST_SUITE_P(Sizes, EnemyWorkload,
                         ::testing::Values(WorkloadCase{12, 120, 50, 100}, WorkloadCase{12, 120, 60, 120},
                                           WorkloadCase{300, 60, 50, 50}));

TEST(EnemyWorkloadRuns, AreTheSameFromTheSameSeed) {
  BenchOptions o;
  o.n = 30;
  o.frames = 90;
  const BenchResult a = measureArenaWorkload(o);
  const BenchResult b = measureArenaWorkload(o);
  EXPECT_EQ(a.checksum, b.checksum);
  EXPECT_EQ(a.attacks, b.attacks);
  EXPECT_EQ(a.probes, b.probes);
}

}  // namespace
