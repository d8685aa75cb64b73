#pragma once
// BoxCollider: a box aligned with the object's axes.

#include "platform/physics/Collider.h"

namespace kb {

class BoxCollider : public Collider {
  KB_COMPONENT(BoxCollider, Collider)

 public:
  /// Full edge lengths in metres, scaled by the object's scale.
  Vec3 size{1.0f};

  ShapeDesc shapeDesc(Vec3 scale) const override;
};

}  // namespace kb
