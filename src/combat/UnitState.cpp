/*
 * Gives unit states and directions their written names and turns a direction into root rotations
 * and a facing test. Content can name values through the two tables, and stateName searches the
 * state table from number back to name. The rotation and facing functions rely on Right being -1
 * and Left +1, using the number as a sign.
 */
#include "combat/UnitState.h"

#include "platform/core/Reflect.h"

namespace kb {
// Rows must be kept in step with UNITSTATE by hand; a state without a row comes back from
// stateName as "?". The spelling matters beyond content: the hit-check trace compares the texts
// "KNOCKDOWN", "GROUNDHIT" and "DEFEND".
const std::vector<std::pair<const char*, int>>& EnumTable<UNITSTATE>::entries() {
  static const std::vector<std::pair<const char*, int>> e = {{"IDLE", 0},
                                                             {"WALK", 1},
                                                             {"JUMPING", 2},
                                                             {"LAND", 3},
                                                             {"JUMPKICK", 4},
                                                             {"PUNCH", 5},
                                                             {"KICK", 6},
                                                             {"ATTACK", 7},
                                                             {"DEFEND", 8},
                                                             {"HIT", 9},
                                                             {"DEATH", 10},
                                                             {"THROW", 11},
                                                             {"PICKUPITEM", 12},
                                                             {"KNOCKDOWN", 13},
                                                             {"KNOCKDOWNGROUNDED", 14},
                                                             {"GROUNDPUNCH", 15},
                                                             {"GROUNDKICK", 16},
                                                             {"GROUNDHIT", 17},
                                                             {"STANDUP", 18},
                                                             {"USEWEAPON", 19},
                                                             {"PK_PICKUP", 20},
                                                             {"PK_PICKED_IDLE", 21},
                                                             {"PK_PICKED_WAKING", 22},
                                                             {"PK_THROW", 23},
                                                             {"PK_BePICKUP", 24},
                                                             {"PK_BePICKUP_GoExit", 25}};
  return e;
}
const std::vector<std::pair<const char*, int>>& EnumTable<DIRECTION>::entries() {
  static const std::vector<std::pair<const char*, int>> e = {
      {"Right", -1}, {"Left", 1}, {"Up", 2}, {"Down", -2}};
  return e;
}
}  // namespace kb

KB_DEFINE_COMPONENT(UnitState, "UnitState")

void UnitState::describe(kb::TypeBuilder<UnitState>& t) {
  t.field("currentState", &UnitState::currentState);
  t.op("SetState", &UnitState::SetState);
}

kb::Quat fighterFacingRotation(DIRECTION d, kb::Quat current) {
  if (!isFacingDirection(d)) return current;
  // Left (+1) gives forward × -1, a half turn from the unrotated Right.
  return kb::lookRotation(kb::kForward * -static_cast<float>(d));
}

kb::Quat enemyFacingRotation(DIRECTION d, kb::Quat current) {
  if (!isFacingDirection(d)) return current;
  // The sign is opposite to the fighter's, so the same direction leaves the two roots half a turn
  // apart and the functions are not interchangeable.
  return kb::lookRotation(kb::kForward * static_cast<float>(d));
}

bool isFacingTarget(float x0, DIRECTION d, float x1) {
  // With x0 = 2 and x1 = 5, Left faces the target and Right does not. Up and Down match neither
  // test.
  return (d == DIRECTION::Left && x1 > x0) || (d == DIRECTION::Right && x1 < x0);
}

const char* stateName(UNITSTATE s) {
  // The returned pointer refers to a string literal in the table, so it stays valid and must not
  // be freed.
  for (auto& [name, value] : kb::EnumTable<UNITSTATE>::entries())
    if (value == static_cast<int>(s)) return name;
  return "?";
}
