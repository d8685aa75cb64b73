#pragma once
// What the input layer and the fighter need from the level's screen manager: showing and closing a
// screen by name, the screen fade, and the lift / throw action button.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

/// Implemented by the screen manager (`UIManager`). `InputManager` finds the first behaviour of the
/// scene that implements it on its first frame; absent, the touch controls screen is never shown.
class IScreenManager {
 public:
  virtual ~IScreenManager() = default;
  /// Shows the screen called `name`; with `disableAllScreens`, every other screen is switched off first.
  virtual void ShowMenu(const std::string& name, bool disableAllScreens) = 0;
  /// Switches off every screen called `name`.
  virtual void CloseMenu(const std::string& name) = 0;
  /// Fades the full-screen overlay over `duration` game seconds after `delay`: `cover` true darkens the
  /// scene (fade out), false clears it (fade in). A screen manager without an overlay logs it once.
  virtual void FadeScreen(bool cover, float duration, float delay);
  /// The action button: 0 idle lift, 1 active lift (something within reach), 2 throw (an enemy held);
  /// any other value changes nothing. A screen manager without the button logs it once.
  virtual void btnPickUp_Show(int status);
  /// True while the lift button is shown as active (status 1).
  virtual bool isBtnPickupShowed() const { return false; }
  /// True while the throw button is shown (status 2).
  virtual bool isBtnThrowShowed() const { return false; }

  /// The level's screen manager, published by the one that is the single instance; nullptr when there
  /// is none. The fighter's combat code asks it for the action button's states.
  static IScreenManager* instance() { return dynamic_cast<IScreenManager*>(s_instance.get()); }
  /// Publishes `manager` (a behaviour implementing this interface) as the instance; nullptr clears it.
  static void publish(kb::Behaviour* manager) { s_instance = manager; }

 private:
  static inline kb::Ref<kb::Behaviour> s_instance;
};
