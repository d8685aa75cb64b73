/*
 * Answers gameplay's overlap and ray queries by running them on the current world's physics
 * backend and turning body handles back into colliders. A query builds a filter from the caller's
 * mask and trigger choice, gives the backend a mask that may be wider than asked, and lets the
 * filter decide from the colliders' present state. The overlap queries share one result buffer
 * held by the system, so a new overlap overwrites the previous one's results.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace kb {

namespace {

PhysicsSystem& physics() { return World::get().requireSystem<PhysicsSystem>(); }

/// Filters backend bodies by the colliders' current state.
struct Selection {
  const PhysicsSystem* system;
  uint32_t mask;
  QueryTriggers triggers;

  // Judges a candidate by its collider's current fields, not by what the backend last received, so
  // a layer or enabled change made since the last sync counts at once. A body without a live
  // collider is left out.
  static bool accept(const void* context, BodyId body) {
    const auto* s = static_cast<const Selection*>(context);
    const Collider* c = s->system->colliderOf(body);
    return c && PhysicsSystem::reportable(*c, s->mask, s->triggers);
  }
  // The filter holds a raw pointer to this object, so the Selection must outlive the query;
  // callers keep it in a local until the backend returns.
  QueryFilter filter() const { return QueryFilter{&Selection::accept, this}; }
};

/// The selection of a facade query; an absent mask means the system's default.
Selection selection(const PhysicsSystem& system, std::optional<uint32_t> mask, QueryTriggers triggers) {
  return Selection{&system, mask.value_or(system.defaultQueryMask()), triggers};
}

std::span<Collider* const> toColliders(PhysicsSystem& system, std::span<const BodyId> bodies) {
  // Clearing keeps the capacity for reuse, and ends the validity of the span returned by the
  // previous overlap.
  system.queryResults.clear();
  for (const BodyId id : bodies) {
    if (Collider* c = system.colliderOf(id)) system.queryResults.push_back(c);
  }
  return system.queryResults;
}

}  // namespace

std::span<Collider* const> Physics::overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation,
                                               std::optional<uint32_t> mask, QueryTriggers triggers) {
  PhysicsSystem& s = physics();
  const Selection sel = selection(s, mask, triggers);
  // Triggers are requested here whatever the caller chose, because isTrigger may have changed
  // since the body was synced; the filter applies the caller's choice to the current field.
  return toColliders(s, s.backend().overlapBox(centre, halfExtents, rotation, s.backendMask(sel.mask),
                                               QueryTriggers::Include, sel.filter()));
}

std::span<Collider* const> Physics::overlapSphere(Vec3 centre, float radius, std::optional<uint32_t> mask,
                                                  QueryTriggers triggers) {
  PhysicsSystem& s = physics();
  const Selection sel = selection(s, mask, triggers);
  return toColliders(s, s.backend().overlapSphere(centre, radius, s.backendMask(sel.mask),
                                                  QueryTriggers::Include, sel.filter()));
}

std::span<Collider* const> Physics::overlapCapsule(Vec3 a, Vec3 b, float radius, std::optional<uint32_t> mask,
                                                   QueryTriggers triggers) {
  PhysicsSystem& s = physics();
  const Selection sel = selection(s, mask, triggers);
  return toColliders(s, s.backend().overlapCapsule(a, b, radius, s.backendMask(sel.mask),
                                                   QueryTriggers::Include, sel.filter()));
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           std::optional<uint32_t> mask, QueryTriggers triggers) {
  PhysicsSystem& s = physics();
  const Selection sel = selection(s, mask, triggers);
  const auto hit = s.backend().raycast(origin, direction, maxDistance, s.backendMask(sel.mask),
                                       QueryTriggers::Include, sel.filter());
  if (!hit) return std::nullopt;
  Collider* c = s.colliderOf(hit->body);
  if (!c) return std::nullopt;
  // The hit is returned by value and the shared overlap buffer is not touched, so an earlier
  // overlap span survives a raycast.
  return RaycastHit{c, hit->point, hit->normal, hit->distance};
}

Vec3 Physics::gravity() { return physics().backend().gravity(); }
void Physics::setGravity(Vec3 gravity) { physics().backend().setGravity(gravity); }
void Physics::syncTransforms() { physics().sync(); }

void registerPhysicsTypes() {
  (void)RigidBody::staticType();
  (void)CapsuleCollider::staticType();
  (void)BoxCollider::staticType();
  (void)SphereCollider::staticType();
}

}  // namespace kb
