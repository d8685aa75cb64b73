#pragma once
// What the input layer needs from the level's screen manager: showing and closing a screen by name.

#include <string>

/// Implemented by the screen manager (`UIManager`). `InputManager` finds the first behaviour of the
/// scene that implements it on its first frame; absent, the touch controls screen is never shown.
class IScreenManager {
 public:
  virtual ~IScreenManager() = default;
  /// Shows the screen called `name`; with `disableAllScreens`, every other screen is switched off first.
  virtual void ShowMenu(const std::string& name, bool disableAllScreens) = 0;
  /// Switches off every screen called `name`.
  virtual void CloseMenu(const std::string& name) = 0;
};
