/*
 * Ties a collider's life to the PhysicsSystem: enabling attaches it, disabling detaches it and
 * destroying releases it. In between, bounds come from the backend through m_body.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace kb {

KB_DEFINE_COMPONENT(Collider, "Collider")

void Collider::describe(TypeBuilder<Collider>& t) {
  t.field("centre", &Collider::centre).field("isTrigger", &Collider::isTrigger);
}

Bounds Collider::bounds() const {
  PhysicsSystem* system = world().system<PhysicsSystem>();
  // The validity test comes first, so the backend is not asked about a handle it does not know.
  if (!system || !system->backend().isValid(m_body) || !system->backend().enabled(m_body)) {
    const Vec3 p = transform().position();
    return Bounds{p, p};
  }
  return system->backend().bounds(m_body);
}

RigidBody* Collider::rigidBody() const { return object().getComponent<RigidBody>(); }

void Collider::onEnable() { world().requireSystem<PhysicsSystem>().attach(*this); }

void Collider::onDisable() {
  // Uses system, not requireSystem, so that tear-down never creates a physics system.
  if (PhysicsSystem* system = world().system<PhysicsSystem>()) system->detach(*this);
}

void Collider::onDestroy() {
  if (PhysicsSystem* system = world().system<PhysicsSystem>()) system->release(*this);
}

}  // namespace kb
