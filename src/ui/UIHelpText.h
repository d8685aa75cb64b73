#pragma once
// UIHelpText: the keyboard help shown at the level start. After MenuDisplayTime it slides up by its
// own height over LerpTime and goes; with touch input in use it goes at once (it only helps keyboard
// and joypad play).

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class InputManager;

class UIHelpText : public kb::Behaviour {
  KB_COMPONENT(UIHelpText, kb::Behaviour)
 public:
  float MenuDisplayTime = 7.0f;
  float LerpTime = 2.0f;
  /// Found on the first frame.
  kb::Ref<InputManager> inputmanager;
  bool DestroyOnFinish = true;

  void onFirstFrame() override;
  void onFrame() override;

 private:
  kb::Routine hide(float delay);
};
