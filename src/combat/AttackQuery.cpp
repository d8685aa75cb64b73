/*
 * Runs one unrotated box overlap through the physics and turns the colliders found into references
 * to their objects.
 */
#include "combat/AttackQuery.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

void queryAttackBox(const AttackBox& box, std::uint32_t mask, std::vector<kb::Ref<kb::SceneObject>>& out) {
  out.clear();
  for (kb::Collider* c : kb::Physics::overlapBox(box.centre, box.halfExtents, kb::identityQuat(), mask))
    out.emplace_back(&c->object());
}
