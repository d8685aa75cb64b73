/*
 * Registers the box's size field and turns it into a scaled shape for the physics.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Reflect.h"

namespace kb {

KB_DEFINE_COMPONENT(BoxCollider, "BoxCollider")

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) { t.field("size", &BoxCollider::size).positive(); }

ShapeDesc BoxCollider::shapeDesc(Vec3 scale) const {
  // A negative scale mirrors the centre, but edge lengths stay positive.
  return ShapeDesc::box(centre * scale, glm::abs(size * scale));
}

}  // namespace kb
