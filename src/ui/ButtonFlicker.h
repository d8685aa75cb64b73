#pragma once
// ButtonFlicker: a button's label blinks for a moment when it is pressed, and always ends visible.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiText;
}

class ButtonFlicker : public kb::Behaviour {
  KB_COMPONENT(ButtonFlicker, kb::Behaviour)
 public:
  kb::Ref<kb::UiText> buttonText;
  /// Radians per game second of the blink.
  float flickerSpeed = 40.0f;
  /// Game seconds of one flicker.
  float flickerDuration = 1.0f;

  void StartButtonFlicker();
  void onDisable() override;

 private:
  kb::Routine flicker();
};
