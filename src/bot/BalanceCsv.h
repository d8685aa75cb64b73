#pragma once
// BalanceCsv: the lab's runs as one CSV row each (a header line first), for spreadsheets and diffs.

#include <ostream>
#include <vector>

#include "bot/BalanceRun.h"

class BalanceCsv {
 public:
  /// Columns: variant, level, fighter, seed, outcome, seconds, hp_start, hp_left, blows_taken,
  /// blows_blocked, problem. Texts holding a comma, quote or line break are quoted.
  static void write(std::ostream& out, int variant, const std::vector<BalanceRun>& runs);
};
