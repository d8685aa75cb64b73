#pragma once
// PickupBob: floats a floor item's model gently up and down around where it was placed, so pickups read
// as things to take rather than scenery.

#include "platform/core/Behaviour.h"

class PickupBob : public kb::Behaviour {
  KB_COMPONENT(PickupBob, kb::Behaviour)
 public:
  float height = 0.08f;  ///< metres above and below the resting height
  float period = 1.6f;   ///< game seconds of one bob

  void onFirstFrame() override;
  void onFrame() override;

 private:
  float m_restY = 0.0f;
  double m_start = 0.0;
};
