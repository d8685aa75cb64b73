#pragma once
// FlickerEffect: after a pause, blinks its graphics faster and faster for `Duration` seconds, then
// hides them (and removes its scene object when so authored). Broken props and spent weapons use it
// to fade out of the street.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

class FlickerEffect : public kb::Behaviour {
  KB_COMPONENT(FlickerEffect, kb::Behaviour)
 public:
  float pauzeBeforeStart = 1.3f;  ///< game seconds
  float flickerSpeedStart = 15.0f;
  float flickerSpeedEnd = 35.0f;
  float Duration = 2.0f;  ///< game seconds of blinking
  bool DestroyOnFinish = false;
  std::vector<kb::Ref<kb::SceneObject>> GFX;  ///< the graphics that blink

  void onFirstFrame() override { startRoutine(Flicker()); }
  kb::Routine Flicker();

 private:
  void showAll(bool visible);
};
