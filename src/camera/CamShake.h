#pragma once
// CamShake: shakes the main camera inside its rig. Each shake reads three authored curves (offset per
// axis over the shake's progress 0..1) for `time` game seconds, scaled by the shake's intensity and
// `multiplier`, and puts the camera back at its rig's origin when it ends. Shakes started while one
// runs run alongside it; each writes the offset every frame and the first to end zeroes it.
//
// The curves are authored as keys [progress, offset] joined smoothly; between shakes the camera's
// local position is zero, so it must sit at the rig's origin.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class CamShake : public kb::Behaviour {
  KB_COMPONENT(CamShake, kb::Behaviour)
 public:
  std::vector<kb::Vec2> camShakeY{{0.0f, 0.0f},  {0.1f, 1.0f},   {0.3f, -0.7f},
                                  {0.55f, 0.4f}, {0.8f, -0.15f}, {1.0f, 0.0f}};
  std::vector<kb::Vec2> camShakeX{{0.0f, 0.0f}, {0.15f, -0.6f}, {0.4f, 0.5f}, {0.7f, -0.2f}, {1.0f, 0.0f}};
  std::vector<kb::Vec2> camShakeZ{{0.0f, 0.0f}, {0.2f, 0.3f}, {0.6f, -0.15f}, {1.0f, 0.0f}};
  float multiplier = 1.0f;  ///< scales every shake
  bool randomize = false;   ///< a random sign per axis for each shake
  float time = 0.5f;        ///< game seconds a shake lasts

  /// Starts one shake of the given intensity.
  void Shake(float intensity);
  /// Starts the shake routine itself (what `Shake` starts).
  void DoShake(float scale);

  /// A camera switched off mid-shake goes back to the rig's origin.
  void onDisable() override;

 private:
  kb::Routine shakeRoutine(float scale);
  bool m_offset = false;  // a shake has moved the camera off the origin
};
