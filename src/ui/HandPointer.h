#pragma once
// HandPointer: a hand that pulses over a control to draw the eye (the way on, once a wave is cleared).
// Active, it pulses back to back every 1 / speed seconds, starting delayBeforeStart after activation,
// with its sound at each pulse start; deactivated, the running pulse finishes and no new one starts.

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class UiImage;
}

class HandPointer : public kb::Behaviour {
  KB_COMPONENT(HandPointer, kb::Behaviour)
 public:
  kb::Ref<kb::UiImage> sprite;
  /// Pulses per second.
  float speed = 0.8f;
  float delayBeforeStart = 1.0f;
  /// Sound name played at every pulse start; empty plays nothing.
  std::string sfx;
  /// The hand's opacity over one pulse: (time 0..1, alpha) keys, joined by straight lines.
  std::vector<kb::Vec2> alphaCurve{{0.0f, 0.0f}, {0.2f, 1.0f}, {0.7f, 1.0f}, {1.0f, 0.0f}};

  bool HandActive = false;
  /// The remaining fraction of the current pulse.
  float t = 0.0f;
  /// Game time before which nothing shows.
  float startTime = 0.0f;

  void ActivateHandPointer();
  void DeActivateHandPointer();
  /// alphaCurve at `time`.
  float alphaAt(float time) const;

  void onCreate() override;
  void onFrame() override;
};
