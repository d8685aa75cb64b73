#pragma once
// BalanceRun: what one balance-lab run (a level, a fighter, a seed) came to, read back from the trace
// its worker wrote. The trace is the one record every run already has, so the lab needs no second
// output format from the game: the fighter is the first unit without an enemy tactic, blows come from
// the hit checks, health from the fighter's health events and digest rows, the end from levelComplete
// or gameOver. Only the level's own scene counts (a won level runs on into the next one).

#include <cstdint>
#include <istream>
#include <string>

struct BalanceRun {
  enum class Outcome { Won, Lost, Undecided, Failed };

  int level = 0;
  std::string fighter;  ///< the catalogue name the worker was given
  std::uint64_t seed = 0;
  Outcome outcome = Outcome::Failed;
  double seconds = 0;    ///< game time when the level was won or lost (the trace's end when undecided)
  int hpStart = 0;       ///< the fighter's health when first seen
  int hpLeft = 0;        ///< the fighter's health at the end of the level's scene
  int blowsTaken = 0;    ///< hit checks that hurt the fighter (hit, knockdown, groundHit, fatal)
  int blowsBlocked = 0;  ///< hit checks the fighter blocked
  std::string problem;   ///< why the run failed (Failed only)

  /// Fills the outcome fields from a worker's trace. False (with `problem` set, outcome Failed) when the
  /// trace holds no line of a level or no fighter; a line that is not JSON is skipped.
  bool readTrace(std::istream& in);

  static const char* outcomeName(Outcome o);
};
