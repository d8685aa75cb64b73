#pragma once
// UIHelpText: the keyboard help shown at the level start. After MenuDisplayTime it slides up by its
// own height over LerpTime and goes; with touch input in use it goes at once (it only helps keyboard
// and joypad play). Remapped keys (the menu's settings) are shown as they are.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class InputManager;
namespace kb {
class UiText;
}

class UIHelpText : public kb::Behaviour {
  KB_COMPONENT(UIHelpText, kb::Behaviour)
 public:
  float MenuDisplayTime = 7.0f;
  float LerpTime = 2.0f;
  /// Found on the first frame.
  kb::Ref<InputManager> inputmanager;
  /// The help's text; on the first frame it names the player's keys when they are remapped.
  kb::Ref<kb::UiText> helpText;
  bool DestroyOnFinish = true;

  void onFirstFrame() override;
  void onFrame() override;

 private:
  kb::Routine hide(float delay);
};
