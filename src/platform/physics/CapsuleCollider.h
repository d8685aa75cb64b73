#pragma once
// CapsuleCollider: an upright capsule (along the object's y axis).

#include "platform/physics/Collider.h"

namespace kb {

class CapsuleCollider : public Collider {
  KB_COMPONENT(CapsuleCollider, Collider)

 public:
  /// Metres; scaled by the larger of the object's x and z scale.
  float radius = 0.5f;
  /// Total height along y including both caps (metres, scaled by the object's y scale). Below
  /// 2 * radius the capsule is a sphere.
  float height = 2.0f;

  ShapeDesc shapeDesc(Vec3 scale) const override;
};

}  // namespace kb
