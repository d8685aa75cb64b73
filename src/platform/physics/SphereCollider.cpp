/*
 * Builds the sphere's shape from its centre and radius, taking the largest absolute scale axis:
 * radius 0.5 at scale (1, -2, 1) becomes 1.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/core/Reflect.h"

namespace kb {

KB_DEFINE_COMPONENT(SphereCollider, "SphereCollider")

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  t.field("radius", &SphereCollider::radius).positive();
}

ShapeDesc SphereCollider::shapeDesc(Vec3 scale) const {
  const Vec3 s = glm::abs(scale);
  return ShapeDesc::sphere(centre * scale, radius * std::max({s.x, s.y, s.z}));
}

}  // namespace kb
