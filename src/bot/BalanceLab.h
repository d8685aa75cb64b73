#pragma once
// BalanceLab: plays every (level, fighter, seed) of a variant with the fighter bot and writes a report
// (`kerbside --balance`). Each run is a worker process — this same executable, started by fork and
// exec with its own arguments (no shell), headless, with a fresh temporary data directory so no two
// runs share a settings store. A worker writes a trace into that directory; the lab reads the run's
// outcome back from it (BalanceRun) and removes the directory.
//
// The report directory receives balance.csv (one row per run, BalanceCsv) and balance.html (the
// difficulty curve and per-level charts, BalanceHtml). While it runs, a progress bar goes to stderr
// when stderr is a terminal.

#include <string>
#include <string_view>
#include <vector>

struct BalanceOptions {
  int variant = -1;  ///< -1: the authored gameSelect of LevelData
  int firstLevel = 1;
  int lastLevel = 0;                  ///< 0: up to the variant's last level
  std::vector<std::string> fighters;  ///< catalogue names; empty: every fighter of the catalogue
  int seeds = 3;                      ///< seeds 1..seeds
  int workers = 0;                    ///< parallel worker processes; 0: one per core
  std::string reportDir = "balance-report";
};

class BalanceLab {
 public:
  /// Runs the lab. 0: every run ran to a result; 1: some worker failed (the report still holds the
  /// rest, the failures are rows of their own); 2: the options do not fit the content (one line).
  static int run(const BalanceOptions& options);

  /// Reads "A-B" or "A" (whole numbers, 1 <= A <= B <= 1000000). Empty and sets the range, else one
  /// short reason.
  static std::string parseLevelRange(std::string_view text, int& first, int& last);
};
