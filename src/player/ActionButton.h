#pragma once
// ActionButton: what the on-screen action button offers (nothing, a lift or pick-up, the throw). The
// fighter's combat sets it; each change goes to the level's screen manager (IScreenManager), which gives
// the button its look, and to `changed`. The flags live here, so the fighter's refresh works the same
// in a scene without screens (the Arena, tests).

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
  /// two flags to match; when it changed, publishes "actionButton" in the trace, passes it to the
  /// screen manager and raises `changed`.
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
