#pragma once
// TimeToLive: removes its scene object `LifeTime` game seconds after its first frame (effects, sounds).

#include "platform/core/Behaviour.h"

class TimeToLive : public kb::Behaviour {
  KB_COMPONENT(TimeToLive, kb::Behaviour)
 public:
  /// Game seconds; may be set by a creator before the first frame.
  float LifeTime = 1.0f;

  void onFirstFrame() override { schedule<&TimeToLive::DestroyGO>(LifeTime); }
  /// Destroys the scene object.
  void DestroyGO();
};
