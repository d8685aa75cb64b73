/*
 * Holds one name table per enum, each built on first use and kept for the whole run, and searches
 * it to turn a value back into its name. The numbers repeat those in the header by hand, so a new
 * enumerator needs a row here too.
 */
#include "enemies/EnemyTactic.h"

namespace kb {
const std::vector<std::pair<const char*, int>>& EnumTable<ENEMYTACTIC>::entries() {
  static const std::vector<std::pair<const char*, int>> e = {{"ENGAGE", 0},
                                                             {"KEEPCLOSEDISTANCE", 1},
                                                             {"KEEPMEDIUMDISTANCE", 2},
                                                             {"KEEPFARDISTANCE", 3},
                                                             {"STANDSTILL", 4}};
  return e;
}
const std::vector<std::pair<const char*, int>>& EnumTable<RANGE>::entries() {
  static const std::vector<std::pair<const char*, int>> e = {
      {"ATTACKRANGE", 0}, {"CLOSERANGE", 1}, {"MIDRANGE", 2}, {"FARRANGE", 3}};
  return e;
}
}  // namespace kb

const char* tacticName(ENEMYTACTIC t) {
  for (auto& [name, value] : kb::EnumTable<ENEMYTACTIC>::entries())
    if (value == static_cast<int>(t)) return name;
  // Reached for a value without a row, such as 7; callers get printable text rather than null.
  return "?";
}

const char* rangeName(RANGE r) {
  for (auto& [name, value] : kb::EnumTable<RANGE>::entries())
    if (value == static_cast<int>(r)) return name;
  return "?";
}
