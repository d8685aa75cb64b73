#pragma once
// ActionButton: what the on-screen action button offers (nothing, a lift or pick-up, the throw). The
// fighter's combat sets it; the screens read it, or follow `changed`, to give the button its look. It is
// the one place the button's status lives, so the keys, the pad and the button itself all act on the
// same offer.

#include "platform/core/Event.h"

namespace kb {
class World;
}

class ActionButton {
 public:
  ActionButton() = delete;

  /// Status values of `btnPickUp_Show`.
  static constexpr int kNothing = 0;
  static constexpr int kPickUp = 1;  ///< something to lift or pick up is in reach
  static constexpr int kThrow = 2;   ///< an enemy is carried

  /// Shows `status` (one of the three values; anything else shows nothing, with a log line), sets the
  /// two flags to match, publishes "actionButton" in the trace and raises `changed` when it changed.
  static void btnPickUp_Show(kb::World& world, int status);
  static int status() { return s_status; }
  /// Back to nothing shown without a notification (a level starting).
  static void reset();

  /// Status 1 is showing.
  static inline bool isBtnPickup_Showed = false;
  /// Status 2 is showing.
  static inline bool isBtnThrow_Showed = false;
  /// Raised with the new status whenever it changes.
  static inline kb::Event<int> changed;

 private:
  static inline int s_status = kNothing;
};
