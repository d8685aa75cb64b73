#pragma once
// The input layer's vocabulary: the combat actions and the kinds of controls.

#include <cstdint>
#include <utility>
#include <vector>

/// What a combat control asks for. The numbers are fixed.
enum class INPUTACTION : std::int32_t {
  NONE = 0,  ///< no action; receivers may still react to the event itself
  PUNCH = 1,
  KICK = 2,
  JUMP = 3,
  DEFEND = 4,        ///< raised only by an on-screen button authored so; defending follows the defend flag
  WEAPONATTACK = 5,  ///< never raised: the fighter records it as the kind of its last weapon attack
  PK_PICKUP = 6,
  PK_THROW = 7,
};

/// The kinds of controls. Nothing reads it.
enum class INPUTTYPE : std::int32_t { KEYBOARD = 0, JOYPAD = 5, TOUCHSCREEN = 10 };

namespace kb {
template <class E>
struct EnumTable;
/// Lets content name actions ("PUNCH") as well as numbers.
template <>
struct EnumTable<INPUTACTION> {
  static const std::vector<std::pair<const char*, int>>& entries();
};
template <>
struct EnumTable<INPUTTYPE> {
  static const std::vector<std::pair<const char*, int>>& entries();
};
}  // namespace kb

/// The name of `action` ("PUNCH"); "?" for a value outside the enumeration.
const char* inputActionName(INPUTACTION action);
