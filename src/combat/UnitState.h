#pragma once
// The shared vocabulary of fighting units: unit states, facing directions, the fighter's state holder.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

/// Unit states. The numbers are fixed: state lists and single-value checks compare against them.
enum class UNITSTATE : std::int32_t {
  IDLE = 0,
  WALK = 1,
  JUMPING = 2,
  LAND = 3,
  JUMPKICK = 4,
  PUNCH = 5,
  KICK = 6,
  ATTACK = 7,
  DEFEND = 8,
  HIT = 9,
  DEATH = 10,
  THROW = 11,
  PICKUPITEM = 12,
  KNOCKDOWN = 13,
  KNOCKDOWNGROUNDED = 14,
  GROUNDPUNCH = 15,
  GROUNDKICK = 16,
  GROUNDHIT = 17,
  STANDUP = 18,
  USEWEAPON = 19,
  PK_PICKUP = 20,
  PK_PICKED_IDLE = 21,
  PK_PICKED_WAKING = 22,
  PK_THROW = 23,
  PK_BePICKUP = 24,
  PK_BePICKUP_GoExit = 25,
};

/// Facing directions. Only Left and Right are facings; a unit facing d looks toward world x of sign d.
enum class DIRECTION : std::int32_t { Right = -1, Left = 1, Up = 2, Down = -2 };

namespace kb {
template <class E>
struct EnumTable;
/// Lets content name states and directions ("KNOCKDOWN", "Left") as well as numbers.
template <>
struct EnumTable<UNITSTATE> {
  static const std::vector<std::pair<const char*, int>>& entries();
};
template <>
struct EnumTable<DIRECTION> {
  static const std::vector<std::pair<const char*, int>>& entries();
};
}  // namespace kb

/// Holds the fighter's state; the movement and combat behaviours write `currentState` directly.
class UnitState : public kb::Behaviour {
  KB_COMPONENT(UnitState, kb::Behaviour)
 public:
  UNITSTATE currentState = UNITSTATE::IDLE;
  void SetState(UNITSTATE state) { currentState = state; }
};

/// True when `s` is one of the states in `list` (the behaviours' state lists).
inline bool isStateIn(const std::vector<UNITSTATE>& list, UNITSTATE s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

/// True for the two facing values (+1 and −1).
inline bool isFacingDirection(DIRECTION d) { return d == DIRECTION::Left || d == DIRECTION::Right; }

/// The fighter's root rotation for facing `d`: looking along world forward × (−d). Right is unrotated.
/// Returns `current` for a value that is not a facing.
kb::Quat fighterFacingRotation(DIRECTION d, kb::Quat current);
/// An enemy's root rotation for facing `d`: looking along world forward × (+d). Left is unrotated.
kb::Quat enemyFacingRotation(DIRECTION d, kb::Quat current);

/// A unit at x0 facing d faces a target at x1 (never when both are level on x).
bool isFacingTarget(float x0, DIRECTION d, float x1);

/// The state's name as written ("KNOCKDOWN"); "?" for a value outside the enumeration.
const char* stateName(UNITSTATE s);
