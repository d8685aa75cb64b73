#pragma once
// SphereCollider: a sphere.

#include "platform/physics/Collider.h"

namespace kb {

class SphereCollider : public Collider {
  KB_COMPONENT(SphereCollider, Collider)

 public:
  /// Metres; scaled by the largest component of the object's scale.
  float radius = 0.5f;

  ShapeDesc shapeDesc(Vec3 scale) const override;
};

}  // namespace kb
