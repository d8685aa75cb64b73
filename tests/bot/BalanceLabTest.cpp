// The balance lab's pieces that need no worker: reading a run back from its trace, the level range
// of the command line, and the two report writers.

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "bot/BalanceCsv.h"
#include "bot/BalanceHtml.h"
#include "bot/BalanceLab.h"
#include "bot/BalanceRun.h"
#include "bot/BalanceSummary.h"

namespace {

// Joins trace lines (one growing string; GCC's bounds warning misfires on chains of operator+).
std::string lines(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) out.append(p);
  return out;
}

BalanceRun read(const std::string& trace) {
  BalanceRun run;
  std::istringstream in(trace);
  run.readTrace(in);
  return run;
}

// An enemy appears before the fighter, then sends a status change without its tactic: the fighter is
// still the first unit whose own first event has no tactic.
const char* kHead =
    R"({"frame":2,"time_ns":33333332,"scene":"Level1","events":[["levelStart",1],)"
    R"(["unit",{"unit":"Thug#1","state":"IDLE","tactic":"ENGAGE","range":"FARRANGE","ai":"on"}]]})"
    "\n"
    R"({"frame":3,"time_ns":50000000,"scene":"Level1","events":[["unit",{"unit":"Thug#1","range":"MIDRANGE"}],)"
    R"(["unit",{"unit":"Hero#1","state":"IDLE"}]]})"
    "\n"
    R"({"frame":60,"time_ns":1000000000,"scene":"Level1","events":[],"digest":{"units":[)"
    R"({"unit":"Hero#1","pos":[0,0,0],"facing":1,"state":"IDLE","hp":100},)"
    R"({"unit":"Thug#1","pos":[0,0,0],"facing":1,"state":"IDLE","hp":20}],"hash":"0"}})"
    "\n"
    R"({"frame":61,"time_ns":1016666666,"scene":"Level1","events":[)"
    R"(["hitCheck",{"attacker":"Thug#1","move":"Punch","victims":"Hero#1=hit"}],)"
    R"(["health",{"unit":"Hero#1","hp":92,"change":-8}],)"
    R"(["hitCheck",{"attacker":"Hero#1","move":"Punch1","victims":"Thug#1=hit"}],)"
    R"(["health",{"unit":"Thug#1","hp":14,"change":-6}],)"
    R"(["hitCheck",{"attacker":"Thug#1","move":"Kick","victims":"Hero#1=blocked"}],)"
    R"(["hitCheck",{"attacker":"Thug#1","move":"Kick","victims":"Hero#10=hit Hero#1=knockdown"}],)"
    R"(["hitCheck",{"attacker":"Thug#1","move":"Kick","victims":""}]]})"
    "\n"
    "not json\n";

TEST(BalanceRunTrace, ReadsAWonLevelUpToItsOwnScene) {
  const BalanceRun run = read(lines(
      {kHead,
       R"({"frame":300,"time_ns":5000000000,"scene":"Level1","events":[["levelComplete",1]]})"
       "\n"
       R"({"frame":301,"time_ns":5016666666,"scene":"Level1","events":[["health",{"unit":"Hero#1","hp":100,"change":8}]]})"
       "\n"
       // The next level's scene: its fighter and blows are not this run's.
       R"({"frame":400,"time_ns":6000000000,"scene":"Level2","events":[["levelStart",2],)"
       R"(["unit",{"unit":"Hero#1","state":"IDLE"}],)"
       R"(["hitCheck",{"attacker":"Thug#2","move":"Punch","victims":"Hero#1=hit"}],)"
       R"(["health",{"unit":"Hero#1","hp":10,"change":-90}],["gameOver",2]]})"
       "\n"}));
  EXPECT_EQ(run.outcome, BalanceRun::Outcome::Won);
  EXPECT_DOUBLE_EQ(run.seconds, 5.0);
  EXPECT_EQ(run.hpStart, 100);
  EXPECT_EQ(run.hpLeft, 100);    // the pickup after the last wave still counts, Level2 does not
  EXPECT_EQ(run.blowsTaken, 2);  // hit, knockdown; Hero#10 is another unit
  EXPECT_EQ(run.blowsBlocked, 1);
}

TEST(BalanceRunTrace, LostUndecidedAndUnreadableRuns) {
  const BalanceRun lost =
      read(lines({kHead, R"({"frame":500,"time_ns":8000000000,"scene":"Level1","events":[)"
                         R"(["health",{"unit":"Hero#1","hp":0,"change":-92}],["death",{"unit":"Hero#1"}],)"
                         R"(["gameOver",1]]})"
                         "\n"}));
  EXPECT_EQ(lost.outcome, BalanceRun::Outcome::Lost);
  EXPECT_DOUBLE_EQ(lost.seconds, 8.0);
  EXPECT_EQ(lost.hpLeft, 0);

  const BalanceRun undecided = read(kHead);
  EXPECT_EQ(undecided.outcome, BalanceRun::Outcome::Undecided);
  EXPECT_NEAR(undecided.seconds, 1.0167, 1e-3);  // the trace's last frame
  EXPECT_EQ(undecided.hpLeft, 92);

  // A level with no fighter in it (a template without a body), and a trace of no level at all.
  const BalanceRun noFighter =
      read(R"({"frame":2,"time_ns":1,"scene":"Level1","events":[["levelStart",1],)"
           R"(["unit",{"unit":"Thug#1","state":"IDLE","tactic":"ENGAGE","range":"FARRANGE","ai":"on"}]]})"
           "\n");
  EXPECT_EQ(noFighter.outcome, BalanceRun::Outcome::Failed);
  EXPECT_EQ(noFighter.problem, "the trace holds no fighter");
  const BalanceRun empty = read("");
  EXPECT_EQ(empty.outcome, BalanceRun::Outcome::Failed);
  EXPECT_EQ(empty.problem, "the trace holds no level start");
}

TEST(BalanceLevelRange, AcceptsARangeOrOneLevelAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    int first, last;
  };
  const Case cases[] = {{"1-3", true, 1, 3},  {"2", true, 2, 2},      {"4-4", true, 4, 4},
                        {"3-1", false, 0, 0}, {"0-2", false, 0, 0},   {"1-", false, 0, 0},
                        {"-2", false, 0, 0},  {"1-2-3", false, 0, 0}, {"a-b", false, 0, 0},
                        {"", false, 0, 0},    {"1-1e9", false, 0, 0}};
  for (const Case& c : cases) {
    int first = -1, last = -1;
    const std::string why = BalanceLab::parseLevelRange(c.text, first, last);
    EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(last, c.last) << c.text;
    }
  }
}

std::vector<BalanceRun> sampleRuns() {
  std::vector<BalanceRun> runs;
  auto add = [&](int level, const char* fighter, int seed, BalanceRun::Outcome o, double s, int hp) {
    BalanceRun r;
    r.level = level;
    r.fighter = fighter;
    r.seed = static_cast<std::uint64_t>(seed);
    r.outcome = o;
    r.seconds = s;
    r.hpStart = 100;
    r.hpLeft = hp;
    r.blowsTaken = (100 - hp) / 10;
    runs.push_back(r);
  };
  add(1, "Hero", 1, BalanceRun::Outcome::Won, 60, 90);
  add(1, "Hero", 2, BalanceRun::Outcome::Won, 80, 70);
  add(1, "Hero", 3, BalanceRun::Outcome::Lost, 50, 0);
  add(2, "Hero", 1, BalanceRun::Outcome::Won, 100, 40);
  add(2, "<Odd, \"name\">", 1, BalanceRun::Outcome::Failed, 0, 0);
  runs.back().problem = "the worker exited with status 1: a, b";
  return runs;
}

TEST(BalanceReport, SummaryFoldsRunsPerLevelAndFighter) {
  const auto sums = BalanceSummary::of(sampleRuns());
  ASSERT_EQ(sums.size(), 3u);  // level 1 has no run of the odd fighter: no row
  EXPECT_EQ(sums[0].level, 1);
  EXPECT_EQ(sums[0].won, 2);
  EXPECT_EQ(sums[0].lost, 1);
  EXPECT_NEAR(sums[0].winRate, 2.0 / 3.0, 1e-9);
  EXPECT_DOUBLE_EQ(sums[0].medianClear, 70);  // the lost run's time is not a clear time
  EXPECT_NEAR(sums[0].meanHpLeftShare, (0.9 + 0.7 + 0) / 3, 1e-9);
  EXPECT_EQ(sums[2].failed, 1);
  EXPECT_DOUBLE_EQ(sums[2].winRate, 0);  // a failed run is no result
  EXPECT_DOUBLE_EQ(sums[2].medianClear, -1);
  // What the table shows: a figure, or a dash for a row with nothing that ran.
  EXPECT_EQ(BalanceSummary::shown(sums[0].ran() > 0, 100 * sums[0].winRate, 0, "%", "-"), "67%");
  EXPECT_EQ(BalanceSummary::shown(sums[2].ran() > 0, 100 * sums[2].winRate, 0, "%", "-"), "-");
}

TEST(BalanceReport, CsvRowsQuoteTextsAndPageIsSelfContained) {
  const auto runs = sampleRuns();
  std::ostringstream csv;
  BalanceCsv::write(csv, 1, runs);
  EXPECT_NE(csv.str().find("1,1,Hero,3,lost,50.00,100,0,10,0,\n"), std::string::npos) << csv.str();
  EXPECT_NE(csv.str().find(
                "1,2,\"<Odd, \"\"name\"\">\",1,failed,0.00,100,0,10,0,\"the worker exited with status 1: "
                "a, b\"\n"),
            std::string::npos)
      << csv.str();

  std::ostringstream html;
  BalanceHtml::write(html, 1, runs);
  const std::string page = html.str();
  EXPECT_NE(page.find("Level 2, &lt;Odd, &quot;name&quot;&gt;: 0 of 1 won"), std::string::npos);
  EXPECT_EQ(page.find("<Odd"), std::string::npos);  // never raw
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("<polyline"), std::string::npos);
  for (const char* outside : {"<script", "http:", "https:", "<link", "url("})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.find("seed 1 failed: the worker exited"), std::string::npos);
}

}  // namespace
