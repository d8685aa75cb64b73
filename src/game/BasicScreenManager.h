#pragma once
// BasicScreenManager: a level's screens as its child objects, shown and hidden by name. It stands in
// for the full screen manager of the interface (with its fader, HUD and buttons) in level scenes until
// that exists: the level flow only needs "show this screen", "close that screen" and a restart.

#include <string>

#include "platform/core/Behaviour.h"
#include "player/IScreenManager.h"

class BasicScreenManager : public kb::Behaviour, public IScreenManager {
  KB_COMPONENT(BasicScreenManager, kb::Behaviour)
 public:
  void ShowMenu(const std::string& name, bool disableAllScreens) override;
  void CloseMenu(const std::string& name) override;
  /// Hides every screen.
  void DisableAllScreens();
  /// Loads the active scene again (the game-over screen's restart button).
  void btnResetGame();
  /// The name of the last screen shown ("" before any).
  const std::string& lastShown() const { return m_lastShown; }

 private:
  std::string m_lastShown;
};
