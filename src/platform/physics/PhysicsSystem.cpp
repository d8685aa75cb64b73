/*
 * Mirrors colliders into backend bodies and carries results back. Each collider remembers the
 * state last sent for it, and a sync computes the wanted state, sends the differences and stores
 * it as the new baseline. A step syncs, simulates, then writes dynamic poses to the transforms and
 * into that baseline, so the simulation's own movement is not mistaken for a teleport. Trigger
 * enters are delivered afterwards, holding weak references because receivers may destroy colliders
 * or objects.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace kb {

namespace {

// Compares only the fields the shape type uses, so changing a sphere's unused height, for
// instance, does not send a new shape to the backend.
bool sameShape(const ShapeDesc& a, const ShapeDesc& b) {
  if (a.type != b.type || a.centre != b.centre) return false;
  switch (a.type) {
    case ShapeType::Sphere:
      return a.radius == b.radius;
    case ShapeType::Capsule:
      return a.radius == b.radius && a.height == b.height;
    case ShapeType::Box:
      return a.size == b.size;
  }
  return false;
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : m_world(world), m_backend(std::make_unique<PhysicsWorld>()) {
  PhysicsLayers layers;
  if (!layers.loadFile(PhysicsLayers::defaultPath())) {
    logWarning("PHYSICS: using the built-in layer table (every layer collides with every other)");
  }
  setLayers(layers);
}

// Defined here because the header only forward-declares PhysicsWorld, and unique_ptr needs the
// complete type to delete it.
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::setLayers(const PhysicsLayers& layers) {
  m_layers = layers;
  m_backend->setLayers(layers);
  // Rebuilt from all layers so that an exclusion from an earlier table does not linger. With
  // "Ignore Raycast" at index 2 the result is 0xFFFFFFFB.
  m_defaultMask = kAllLayers;
  for (int i = 0; i < PhysicsLayers::kCount; ++i) {
    const std::string& name = layers.name(i);
    if (name.empty()) continue;
    if (name == "Ignore Raycast") m_defaultMask &= ~PhysicsLayers::bit(i);
    if (m_world.layers().nameOf(i) != name) (void)m_world.layers().setName(i, name);
  }
}

// [SECTION] Colliders -----------------------------------------------------------------------------------

RigidBody* PhysicsSystem::bodyOf(Collider& c, bool& main) {
  const SceneObject& o = c.object();
  if (!c.m_lookupValid || c.m_lookupVersion != o.componentsVersion()) {
    // The component list changed since the last look (or this is the first): look again. A destroyed
    // component leaves the list at once, so a cached pointer is never read after its component is gone.
    c.m_rigidBody = o.getComponent<RigidBody>();
    c.m_lookupVersion = o.componentsVersion();
    c.m_lookupValid = true;
  }
  // From here, a body with main false means another collider of the object carries it; wanted()
  // then makes this collider's body kinematic.
  RigidBody* rb = c.m_rigidBody;
  if (rb && rb->isDestroyed()) rb = nullptr;  // destroyed earlier in this frame, still listed
  // The body keeps its own lookup of the main collider (quick for an object with one collider).
  main = rb && rb->mainCollider() == &c;
  return rb;
}

void PhysicsSystem::attach(Collider& c) {
  if (!m_backend->isValid(c.m_body)) {
    const Collider::Applied w = wanted(c);
    BodyDesc d;
    d.motion = w.motion;
    d.shape = w.shape;
    d.position = w.position;
    d.rotation = w.rotation;
    d.layer = w.layer;
    d.isTrigger = w.isTrigger;
    d.mass = w.mass;
    d.useGravity = w.useGravity;
    d.freezeRotation = w.freezeRotation;
    d.noSleep = w.noSleep;
    d.friction = w.friction;
    c.m_body = m_backend->createBody(d);
    // Records the creation state as the baseline, so the next sync sends only later changes.
    // Velocity and forces pending on the rigid body are not applied here but wait for that sync.
    c.m_applied = w;
    // The table is indexed by backend slot, so slot 7 with a size of 5 grows it to 8.
    if (m_byBody.size() <= c.m_body.index) m_byBody.resize(c.m_body.index + 1);
    m_byBody[c.m_body.index] = Ref<Collider>(c);
  } else {
    m_backend->setEnabled(c.m_body, true);
    // Fields and pose may have changed while the collider was detached; this brings the kept body
    // up to date.
    syncOne(c);
  }
  // Other colliders of the object may change role (main body or follower) at the next sync.
  m_colliders.push_back(Ref<Collider>(c));
}

void PhysicsSystem::detach(Collider& c) {
  // The body is disabled, not removed, so its handle and baseline survive for a later attach().
  if (m_backend->isValid(c.m_body)) m_backend->setEnabled(c.m_body, false);
  std::erase_if(m_colliders, [&](const Ref<Collider>& r) { return r.get() == &c || !r; });
}

void PhysicsSystem::release(Collider& c) {
  detach(c);
  if (m_backend->isValid(c.m_body)) {
    // Must come before the handle is reset below, since the handle's index locates the slot.
    m_byBody[c.m_body.index].reset();
    m_backend->removeBody(c.m_body);
  }
  c.m_body = BodyId{};
}

uint32_t PhysicsSystem::backendMask(uint32_t mask) const {
  // After a layer change the backend may still hold the old layer: an object moved from layer 5 to
  // 3 would be missed by a query for layer 3 alone. All layers are then let through, and
  // reportable() checks the current one.
  return m_world.layerChanges() == m_layersSyncedAt ? mask : kAllLayers;
}

Collider* PhysicsSystem::colliderOf(BodyId body) const {
  if (body.index >= m_byBody.size()) return nullptr;
  Collider* c = m_byBody[body.index].get();
  // Slots are reused, so the whole handle is compared: a stale {4, 1} must not find the collider
  // that now owns {4, 2}.
  return c && c->m_body == body ? c : nullptr;
}

bool PhysicsSystem::reportable(const Collider& c, uint32_t mask, QueryTriggers triggers) {
  return c.isActiveAndEnabled() && (mask & PhysicsLayers::bit(c.object().layer())) &&
         !(triggers == QueryTriggers::Ignore && c.isTrigger);
}

// Besides computing the state, this updates the collider's cached scale and pose version. The
// caller must store the result in m_applied, because the next call for an unmoved object takes its
// pose from there.
Collider::Applied PhysicsSystem::wanted(Collider& c) {
  Collider::Applied w;
  SceneObject& o = c.object();
  const Transform& t = o.transform();
  bool main = false;
  RigidBody* rb = PhysicsSystem::bodyOf(c, main);
  // Nothing moved the object or a parent since its pose was last taken: the same pose and scale.
  const bool still = c.m_poseValid && t.worldUnchangedSince(c.m_poseVersion);
  // The absolute value keeps dimensions positive under mirroring: a scale of -2 sizes the shape
  // like 2.
  if (!still) c.m_worldScale = glm::abs(t.lossyScale());
  w.shape = c.shapeDesc(c.m_worldScale);
  w.layer = o.layer();
  w.isTrigger = c.isTrigger;
  if (rb) {
    w.motion = main && !rb->isKinematic ? MotionType::Dynamic : MotionType::Kinematic;
    w.mass = rb->mass;
    w.useGravity = rb->useGravity;
    w.freezeRotation = rb->freezeRotation;
    w.noSleep = rb->noSleep;
    w.friction = rb->friction;
  } else {
    w.motion = MotionType::Static;
    w.mass = 1.0f;
    w.friction = 0.5f;
  }
  if (still) {
    w.position = c.m_applied.position;
    w.rotation = c.m_applied.rotation;
  } else {
    w.position = t.position();
    w.rotation = t.rotation();
    c.m_poseVersion = t.worldVersion();
    c.m_poseValid = true;
  }
  return w;
}

void PhysicsSystem::syncOne(Collider& c) {
  const Collider::Applied w = wanted(c);
  Collider::Applied& a = c.m_applied;
  const BodyId id = c.m_body;
  PhysicsWorld& b = *m_backend;
  if (!sameShape(w.shape, a.shape)) b.setShape(id, w.shape);
  if (w.layer != a.layer) b.setLayer(id, w.layer);
  if (w.isTrigger != a.isTrigger) b.setTrigger(id, w.isTrigger);
  if (w.motion != a.motion) b.setMotionType(id, w.motion);
  if (w.mass != a.mass) b.setMass(id, w.mass);
  if (w.useGravity != a.useGravity) b.setUseGravity(id, w.useGravity);
  if (w.freezeRotation != a.freezeRotation) b.setFreezeRotation(id, w.freezeRotation);
  if (w.noSleep != a.noSleep) b.setNoSleep(id, w.noSleep);
  if (w.friction != a.friction) b.setFriction(id, w.friction);
  // Static and kinematic bodies follow their object; a dynamic one only when gameplay moved the object
  // since the physics last wrote it (a teleport).
  if (w.position != a.position || w.rotation != a.rotation) b.setTransform(id, w.position, w.rotation);
  a = w;

  if (w.motion == MotionType::Dynamic) {
    bool main = false;
    // Not null here: wanted() chooses Dynamic only when this lookup returned a body.
    RigidBody* rb = bodyOf(c, main);
    // A pending velocity goes in before the impulse, so the impulse adds to it instead of being
    // overwritten.
    if (rb->m_velocityPending) {
      b.setVelocity(id, rb->m_velocity);
      rb->m_velocityPending = false;
    }
    if (rb->m_pendingForce != Vec3(0.0f)) b.addForce(id, rb->m_pendingForce, ForceMode::Continuous);
    if (rb->m_pendingImpulse != Vec3(0.0f)) b.addForce(id, rb->m_pendingImpulse, ForceMode::Impulse);
    // Cleared at once, so a second sync before the step cannot apply the same push twice.
    rb->m_pendingForce = rb->m_pendingImpulse = Vec3(0.0f);
  }
}

void PhysicsSystem::sync() {
  std::erase_if(m_colliders, [](const Ref<Collider>& r) { return !r; });
  for (size_t i = 0; i < m_colliders.size(); ++i) {
    if (Collider* c = m_colliders[i].get()) syncOne(*c);
  }
  // Recorded after the bodies have received their layers; from now until the next layer change,
  // backendMask() can pass narrow masks through.
  m_layersSyncedAt = m_world.layerChanges();
}

// [SECTION] Stepping ------------------------------------------------------------------------------------

void PhysicsSystem::physicsStep(World&, float dt) {
  sync();
  m_backend->step(dt);
  for (const Ref<Collider>& ref : m_colliders) {
    Collider* c = ref.get();
    if (!c || c->m_applied.motion != MotionType::Dynamic) continue;
    Transform& t = c->transform();
    t.setPositionAndRotation(m_backend->position(c->m_body), m_backend->rotation(c->m_body));
    // Read back what the transform holds, so the next sync sees no move unless gameplay makes one.
    c->m_applied.position = t.position();
    c->m_applied.rotation = t.rotation();
    // Refreshed together with the pose version, because wanted() will treat the object as unmoved
    // and reuse this scale.
    c->m_worldScale = glm::abs(t.lossyScale());
    c->m_poseVersion = t.worldVersion();
    c->m_poseValid = true;
  }
}

void PhysicsSystem::afterPhysicsStep(World&) {
  // Copied: receivers may add or remove colliders.
  const auto enters = m_backend->triggerEnters();
  m_enters.assign(enters.begin(), enters.end());
  for (const TriggerContact& pair : m_enters) {
    Collider* a = colliderOf(pair.trigger);
    Collider* b = colliderOf(pair.other);
    // A handle can stop resolving midway through the list when an earlier receiver released its
    // collider.
    if (!a || !b || &a->object() == &b->object()) continue;
    Ref<Collider> ra(a), rb(b);
    deliver(a->object(), *b);
    // The first delivery may have destroyed either collider, so both references are tested before
    // the second object is told.
    if (ra && rb) deliver(b->object(), *a);
  }
}

void PhysicsSystem::deliver(SceneObject& receiver, Collider& other) {
  const Ref<Collider> otherRef(other);
  const Ref<SceneObject> receiverRef(receiver);
  // Receivers are gathered before the first callback, since a callback may change the component
  // list being walked.
  m_receivers.clear();
  for (const auto& comp : receiver.components()) {
    if (!comp->isDestroyed() && comp->type().isA(Behaviour::staticType())) {
      m_receivers.push_back(Ref<Behaviour>(static_cast<Behaviour*>(comp.get())));
    }
  }
  for (size_t i = 0; i < m_receivers.size(); ++i) {
    Behaviour* b = m_receivers[i].get();
    // Tested before each callback: once the other collider or the receiver is gone, or the
    // receiver is inactive, the remaining behaviours are not called.
    if (!otherRef || !receiverRef || !receiverRef->activeInHierarchy()) return;
    if (b && b->isCreated()) b->onTriggerEnter(*otherRef.get());
  }
}

}  // namespace kb
