/*
 * Groups runs by level and fighter, then sums and averages each group. Failed runs are counted but
 * stay out of every rate and mean; clear times come from won runs alone.
 */
#include "bot/BalanceSummary.h"

#include <fmt/format.h>

#include <algorithm>

std::vector<BalanceSummary> BalanceSummary::of(const std::vector<BalanceRun>& runs) {
  std::vector<std::string> fighters;
  std::vector<int> levels;
  for (const BalanceRun& r : runs) {
    if (std::find(fighters.begin(), fighters.end(), r.fighter) == fighters.end())
      fighters.push_back(r.fighter);
    if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
  }
  // Only levels are sorted; fighters keep their order of first appearance.
  std::sort(levels.begin(), levels.end());
  std::vector<BalanceSummary> out;
  for (int level : levels)
    for (const std::string& fighter : fighters) {
      BalanceSummary s;
      s.level = level;
      s.fighter = fighter;
      std::vector<double> clears;
      int ran = 0;
      for (const BalanceRun& r : runs) {
        if (r.level != level || r.fighter != fighter) continue;
        ++s.runs;
        switch (r.outcome) {
          case BalanceRun::Outcome::Won:
            ++s.won;
            clears.push_back(r.seconds);
            break;
          case BalanceRun::Outcome::Lost:
            ++s.lost;
            break;
          case BalanceRun::Outcome::Undecided:
            ++s.undecided;
            break;
          case BalanceRun::Outcome::Failed:
            ++s.failed;
            // Continues the loop over runs, skipping the sums below.
            continue;
        }
        ++ran;
        // 30 of 120 adds 0.25; a run with no known starting health adds 0 but still counts in the
        // mean.
        s.meanHpLeftShare += r.hpStart > 0 ? static_cast<double>(r.hpLeft) / r.hpStart : 0.0;
        s.meanTaken += r.blowsTaken;
        s.meanBlocked += r.blowsBlocked;
      }
      // Not every fighter need have played every level; such a pair gets no row.
      if (s.runs == 0) continue;
      if (ran > 0) {
        // Two won, one lost and one failed give 2/3, not 2/4.
        s.winRate = static_cast<double>(s.won) / ran;
        s.meanHpLeftShare /= ran;
        s.meanTaken /= ran;
        s.meanBlocked /= ran;
      }
      if (!clears.empty()) {
        std::sort(clears.begin(), clears.end());
        const std::size_t n = clears.size();
        // Clears of 40, 50, 70 and 90 give 60; 40, 50 and 90 give 50.
        s.medianClear = n % 2 ? clears[n / 2] : (clears[n / 2 - 1] + clears[n / 2]) / 2;
      }
      out.push_back(std::move(s));
    }
  return out;
}

// The value is printed unscaled, so a 0..1 share must be multiplied by 100 before it is shown with
// "%".
std::string BalanceSummary::shown(bool any, double value, int decimals, const char* suffix,
                                  const char* none) {
  return any ? fmt::format("{:.{}f}{}", value, decimals, suffix) : std::string(none);
}
