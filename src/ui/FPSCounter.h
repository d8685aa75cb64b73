#pragma once
// FPSCounter: a frame-rate readout ("FPS:60") for test builds. It exists only when the "GameSettings"
// asset switches it on, or the run asked for it (--show-fps); otherwise it removes itself.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiText;
}

class FPSCounter : public kb::Behaviour {
  KB_COMPONENT(FPSCounter, kb::Behaviour)
 public:
  /// Measuring interval, game seconds.
  float frequency = 0.5f;
  /// The last measured rate.
  int FramesPerSec = 0;
  kb::Ref<kb::UiText> text;

  /// Set by the command line's --show-fps: counters show whatever the settings say.
  static inline bool forceShow = false;

  void onFirstFrame() override;

 private:
  kb::Routine measure();
};
