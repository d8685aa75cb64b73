#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace kb {

KB_DEFINE_COMPONENT(RigidBody, "RigidBody")

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
  t.field("mass", &RigidBody::mass)
      .field("useGravity", &RigidBody::useGravity)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("freezeRotation", &RigidBody::freezeRotation)
      .field("noSleep", &RigidBody::noSleep)
      .field("friction", &RigidBody::friction);
}

namespace {

/// The backend and handle of a body the simulation moves, or nullptr.
PhysicsWorld* simulated(const RigidBody& rb, BodyId& out) {
  Collider* c = rb.mainCollider();
  PhysicsSystem* system = rb.world().system<PhysicsSystem>();
  if (!c || !system || !system->backend().isValid(c->body()) ||
      system->backend().motionType(c->body()) != MotionType::Dynamic) {
    return nullptr;
  }
  out = c->body();
  return &system->backend();
}

// A NaN or infinite vector here comes from gameplay maths gone wrong (a bad tuning value, a division
// by zero); the line names the object so the cause can be found, and the log folds repeats.
bool refuseNonFinite(const RigidBody& rb, const char* what, Vec3 v) {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return false;
  logError("PHYSICS: [{}] {} ({}, {}, {}) is not finite, ignored", rb.object().path(), what, v.x, v.y, v.z);
  return true;
}

}  // namespace

Collider* RigidBody::mainCollider() const {
  const SceneObject& o = object();
  // The colliders are listed again when the component list changed (a new version). A component
  // destroyed this frame stays in the list, flagged, until the frame's end: the flag is checked here.
  if (!m_lookupValid || m_lookupVersion != o.componentsVersion()) {
    m_colliders.clear();
    for (const auto& comp : o.components())
      if (comp->type().isA(Collider::staticType())) m_colliders.push_back(static_cast<Collider*>(comp.get()));
    m_lookupVersion = o.componentsVersion();
    m_lookupValid = true;
  }
  // The first enabled solid collider, else the first enabled trigger.
  Collider* firstTrigger = nullptr;
  for (Collider* c : m_colliders) {
    if (c->isDestroyed() || !c->enabled()) continue;
    if (!c->isTrigger) return c;
    if (!firstTrigger) firstTrigger = c;
  }
  return firstTrigger;
}

Vec3 RigidBody::velocity() const {
  BodyId id;
  if (PhysicsWorld* w = simulated(*this, id)) return w->velocity(id);
  Collider* c = mainCollider();
  PhysicsSystem* system = world().system<PhysicsSystem>();
  if (isKinematic && c && system && system->backend().isValid(c->body()))
    return system->backend().velocity(c->body());
  return m_velocity;
}

void RigidBody::setVelocity(Vec3 v) {
  if (refuseNonFinite(*this, "velocity", v)) return;
  m_velocity = v;
  BodyId id;
  if (PhysicsWorld* w = simulated(*this, id)) {
    w->setVelocity(id, v);
    m_velocityPending = false;
  } else {
    m_velocityPending = true;
  }
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
  if (refuseNonFinite(*this, "force", force)) return;
  BodyId id;
  if (PhysicsWorld* w = simulated(*this, id)) {
    w->addForce(id, force, mode);
  } else if (mode == ForceMode::Continuous) {
    m_pendingForce += force;
  } else {
    m_pendingImpulse += force;
  }
}

}  // namespace kb
