#pragma once
// "Smoke": a small scene built in code that exercises the engine core (behaviours, routines,
// scheduled calls, named messages, random draws) and publishes to the trace. The runner uses it as a
// smoke test until authored scenes exist.

#include "platform/core/Behaviour.h"

namespace kb {

/// Walks back and forth along x, turning at random intervals; counts "Bump" messages.
class SmokeWalker : public Behaviour {
  KB_COMPONENT(SmokeWalker, Behaviour)
 public:
  float speed = 1.0f;
  float turnEvery = 1.0f;
  int bumps = 0;

  void onFirstFrame() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void Turn();
  void Bump(int amount);

 private:
  Routine Delay_Announce(float delay);
  float m_direction = 1.0f;
};

void registerSmokeScene();

}  // namespace kb
