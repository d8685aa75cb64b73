/*
 * Name and number tables for the two input enums, built on first use and shared afterwards.
 * inputActionName searches the action table from the top, so an enumerator added without a table
 * entry comes out as "?".
 */
#include "player/InputAction.h"

namespace kb {

const std::vector<std::pair<const char*, int>>& EnumTable<INPUTACTION>::entries() {
  static const std::vector<std::pair<const char*, int>> e = {
      {"NONE", 0},   {"PUNCH", 1},        {"KICK", 2},      {"JUMP", 3},
      {"DEFEND", 4}, {"WEAPONATTACK", 5}, {"PK_PICKUP", 6}, {"PK_THROW", 7},
  };
  return e;
}

const std::vector<std::pair<const char*, int>>& EnumTable<INPUTTYPE>::entries() {
  static const std::vector<std::pair<const char*, int>> e = {
      {"KEYBOARD", 0}, {"JOYPAD", 5}, {"TOUCHSCREEN", 10}};
  return e;
}

}  // namespace kb

const char* inputActionName(INPUTACTION action) {
  for (const auto& [name, value] : kb::EnumTable<INPUTACTION>::entries())
    if (value == static_cast<int>(action)) return name;
  return "?";
}
