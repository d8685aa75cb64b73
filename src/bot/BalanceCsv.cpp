/*
 * Turns the lab's finished runs into comma-separated rows, quoting only the two free-text columns,
 * since the others are numbers or outcome names.
 */
#include "bot/BalanceCsv.h"

#include <fmt/format.h>

#include <string>

namespace {
// Doubles inner quotes and wraps the whole, so a,"b" becomes "a,""b"""; text without special
// characters passes unchanged.
std::string field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}
}  // namespace

void BalanceCsv::write(std::ostream& out, int variant, const std::vector<BalanceRun>& runs) {
  out << "variant,level,fighter,seed,outcome,seconds,hp_start,hp_left,blows_taken,blows_blocked,problem\n";
  for (const BalanceRun& r : runs)
    out << fmt::format("{},{},{},{},{},{:.2f},{},{},{},{},{}\n", variant, r.level, field(r.fighter), r.seed,
                       BalanceRun::outcomeName(r.outcome), r.seconds, r.hpStart, r.hpLeft, r.blowsTaken,
                       r.blowsBlocked, field(r.problem));
}
