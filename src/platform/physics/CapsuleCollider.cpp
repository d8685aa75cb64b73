/*
 * Registers the capsule's radius and height and turns them into a scaled shape for the physics.
 */
#include "platform/physics/CapsuleCollider.h"

#include <cmath>

#include "platform/core/Reflect.h"

namespace kb {

KB_DEFINE_COMPONENT(CapsuleCollider, "CapsuleCollider")

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
  t.field("radius", &CapsuleCollider::radius).positive().field("height", &CapsuleCollider::height).positive();
}

ShapeDesc CapsuleCollider::shapeDesc(Vec3 scale) const {
  // With scale (2, 3, -4), radius 0.5 becomes 2 and height 2 becomes 6.
  return ShapeDesc::capsule(centre * scale, radius * std::max(std::fabs(scale.x), std::fabs(scale.z)),
                            height * std::fabs(scale.y));
}

}  // namespace kb
