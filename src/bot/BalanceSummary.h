#pragma once
// BalanceSummary: the runs of one level and fighter folded into the figures a designer reads first —
// how often the bot wins, how long a won level takes, how much health is left, how many blows land.

#include <string>
#include <vector>

#include "bot/BalanceRun.h"

struct BalanceSummary {
  int level = 0;
  std::string fighter;
  int runs = 0, won = 0, lost = 0, undecided = 0, failed = 0;
  double winRate = 0;          ///< won / (runs that ran to a result), 0..1
  double medianClear = -1;     ///< seconds, over won runs; -1 when none was won
  double meanHpLeftShare = 0;  ///< health left / health at the start, over runs that ran (lost: 0)
  double meanTaken = 0, meanBlocked = 0;

  /// Runs that came to a result (won, lost or undecided); the rates mean nothing when it is 0.
  int ran() const { return runs - failed; }

  /// `value` with `decimals` and `suffix` ("61%"), or `none` when there is nothing to show.
  static std::string shown(bool any, double value, int decimals, const char* suffix, const char* none);

  /// One summary per (level, fighter) in `runs`, by level, then in the order fighters first appear.
  static std::vector<BalanceSummary> of(const std::vector<BalanceRun>& runs);
};
