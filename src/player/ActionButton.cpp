#include "player/ActionButton.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "player/IScreenManager.h"

void ActionButton::btnPickUp_Show(kb::World& world, int status) {
  if (status != kNothing && status != kPickUp && status != kThrow) {
    kb::logError("ActionButton: status {} is not one the button has; it shows nothing", status);
    status = kNothing;
  }
  isBtnPickup_Showed = status == kPickUp;
  isBtnThrow_Showed = status == kThrow;
  if (status == s_status) return;
  s_status = status;
  world.trace().publish("actionButton", status);
  // The level's screens give the button its look; a level without screen manager plays on keys alone.
  if (IScreenManager* screens = IScreenManager::instance()) screens->btnPickUp_Show(status);
  changed.raise(status);
}

void ActionButton::reset() {
  s_status = kNothing;
  isBtnPickup_Showed = isBtnThrow_Showed = false;
}
