#pragma once
// BalanceHtml: the lab's report as one self-contained page — a summary table, the difficulty curve
// across levels (win rate, health left, time to clear, one line per fighter) and, per level and
// fighter, a bar per seed. Charts are inline SVG; the page loads no script, font or picture.

#include <ostream>
#include <string>
#include <vector>

#include "bot/BalanceRun.h"

class BalanceHtml {
 public:
  static void write(std::ostream& out, int variant, const std::vector<BalanceRun>& runs);
  /// `text` with &, <, >, " and ' replaced by their entities.
  static std::string escape(const std::string& text);
};
