#pragma once
// BlobShadow: a soft dark disc on the ground under a unit or item.

#include "platform/core/Behaviour.h"

namespace kb {

/// Drawn at the object's x/z on the ground plane at `groundHeight`; it fades and shrinks as the object
/// rises, and is gone at `fadeHeight` metres above the ground. The radius scales with the object's world
/// scale (x), so a gameplay owner can size the disc through the transform.
class BlobShadow : public Behaviour {
  KB_COMPONENT(BlobShadow, Behaviour)

 public:
  float radius = 0.5f;        ///< metres
  float strength = 0.6f;      ///< darkness at the centre, 0..1
  float groundHeight = 0.0f;  ///< world y of the ground
  float fadeHeight = 3.0f;    ///< metres above the ground where the shadow is gone

  /// Radius and strength for the object's current height (strength 0 = not drawn).
  void current(float& outRadius, float& outStrength) const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace kb
