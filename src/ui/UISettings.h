#pragma once
// UISettings: the menu's settings screen — the music and voice volumes and the fighter's key map for
// the keyboard and the pad.
//
// A key button is chosen (tap, click, or the keyboard / pad focus and return / A); the screen then
// listens for the new key: a keyboard key for a keyboard column, a pad button for the pad column.
// Escape cancels (except for the pause action, which it binds). A key that another action holds is
// swapped with it, and the status line says so. Every change is stored at once (FighterKeys).
//
// Keyboard and pad navigation while the screen is open: the arrows, the d-pad or the stick move the focus
// (left / right change a focused volume by a tenth), return or A activates, escape or B clicks the back
// button.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/input/Key.h"

namespace kb {
class SceneObject;
class UiButton;
class UiSlider;
class UiText;
}  // namespace kb

class UISettings : public kb::Behaviour {
  KB_COMPONENT(UISettings, kb::Behaviour)
 public:
  /// The screen's visuals, inactive while the screen is closed; none: this object is the screen.
  kb::Ref<kb::SceneObject> screen;
  kb::Ref<kb::UiSlider> sliderVolume_Music;
  kb::Ref<kb::UiSlider> sliderVolume_Voice;
  /// The status line: what to press, what changed, what was refused.
  kb::Ref<kb::UiText> txtStatus;
  /// The parent of the key buttons: objects named after their field ("PunchKey", "JoypadPunch", ...),
  /// each with a UiButton and a child "Label".
  kb::Ref<kb::SceneObject> keyButtons;
  kb::Ref<kb::UiButton> btnReset;
  kb::Ref<kb::UiButton> btnBack;

  /// Opens the screen (switches `screen` on): the sliders and the key labels show what is stored. A
  /// screen manager may instead switch this object on: the screen refreshes the same way.
  void Show();
  /// Closes the screen (switches `screen` off; a key still awaited is cancelled).
  void Hide();
  void sliderVolumeMusic();
  void sliderVolumeVoice();
  /// Starts listening for the new key of `field` (a field of FighterKeys::actions()).
  void btnKey(const std::string& field);
  /// Every key back to the shipped ones.
  void btnResetKeys();

  bool isOpen() const;
  /// The field a new key is awaited for; empty when none is.
  const std::string& listeningFor() const { return m_listening; }
  /// The focused element for keyboard and pad navigation: row and column (see the header).
  int focusRow() const { return m_row; }
  int focusColumn() const { return m_column; }

  void onFirstFrame() override;
  void onEnable() override;
  void onFrame() override;

 private:
  struct Item {
    kb::Ref<kb::SceneObject> object;  // the element; its child "Focus" marks the focus
    std::string field;                // a key button's field; empty for others
  };
  void refresh();
  void buildFocusGrid();
  void refreshLabels();
  void setStatus(const std::string& text);
  void stopListening();
  void listen();
  void navigate();
  void showFocus();
  void activateFocused();
  std::string labelOf(const std::string& field) const;

  std::vector<std::vector<Item>> m_grid;  // rows of focusable elements
  int m_row = 0;
  int m_column = 0;
  std::string m_listening;
  bool m_started = false;
  std::int64_t m_shownFrame = -1;
  int m_stickX = 0;  // the stick's last pushed direction, until it returns near the centre
  int m_stickY = 0;
  std::int64_t m_listenFrame = 0;  // the frame listening began; keys count from the next one
};
