// PhysicsWorld: bodies, their settings and stepping. Queries and triggers are in PhysicsWorld_Queries.cpp,
// debug outlines in PhysicsWorld_Debug.cpp.

#include "platform/physics/PhysicsWorld.h"

#include <bit>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace kb {

namespace {

// Each body is a slot pairing a plain description (desc) with the Bullet rigid body, shape and
// motion state built from it. Setters check their input, write the description, then either patch
// the Bullet body in place or call Impl::apply, which takes the body out of the world, rebuilds
// its settings and adds it back. Bullet owns the pose of dynamic bodies while the description owns
// it for the others, so readPose has to copy the pose back before the description is relied on.
// step moves everything, refreshes bounds and then updates triggers, in that order.
constexpr float kMinExtent = 0.01f;

float positiveOr(float v, float fallback, const char* what) {
  if (std::isfinite(v) && v > 0.0f) return v;
  logError("PHYSICS: body {} {} is not a positive number, using {}", what, v, fallback);
  return fallback;
}

Quat cleanRotation(Quat q, const char* context) {
  // Testing finite first sends NaN and infinite input down the same path as a zero-length
  // quaternion. Anything else is scaled to unit length, so (0, 0, 0, 2) comes back with length 1.
  const float len = finite(q) ? glm::length(q) : 0.0f;
  if (len < 1e-6f) {
    logError("PHYSICS: {} rotation is not a valid rotation, using the identity", context);
    return identityQuat();
  }
  return q / len;
}

/// World gravity on (it follows later setGravity calls) or off for this body.
void applyGravity(btRigidBody& b, bool on, Vec3 gravity) {
  // The flag and the vector are both needed: the flag stops the world handing its gravity to this
  // body, in world.setGravity and again on insertion, while a vector set earlier would keep acting
  // until it is zeroed.
  b.setFlags(on ? (b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (b.getFlags() | BT_DISABLE_WORLD_GRAVITY));
  b.setGravity(on ? toBt(gravity) : btVector3(0, 0, 0));
}

}  // namespace

// [SECTION] Impl ----------------------------------------------------------------------------------------

bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  // Both sides must accept the other, so a mask set on one side only gives no pair. Triggers are
  // added with group 0 and mask 0 and therefore always stop here.
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
    return false;
  }
  const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  const bool aMoves = !oa->isStaticOrKinematicObject(), bMoves = !ob->isStaticOrKinematicObject();
  // Two bodies that the solver cannot move have nothing to resolve, so static and kinematic bodies
  // never pair among themselves. A sleeping dynamic body still counts as moving.
  if (!aMoves && !bMoves) return false;
  if (aMoves && bMoves && layers) {
    // The union holds the layer bits of both bodies, so one of them being on a static-only layer
    // is enough to drop a dynamic pair. Against a static or kinematic body the same layer still
    // collides, because this test is skipped.
    const auto groups = std::bit_cast<uint32_t>(a->m_collisionFilterGroup | b->m_collisionFilterGroup);
    if (groups & layers->staticOnlyMask()) return false;
  }
  return true;
}

PhysicsWorld::Impl::Impl(const PhysicsLayers& layerTable) : layers(layerTable) {
  // Points at our own copy of the table. setLayers assigns into that same object, so the filter
  // sees the new table without being set again.
  pairFilter.layers = &layers;
  world.setGravity(toBt(gravity));
  world.getPairCache()->setOverlapFilterCallback(&pairFilter);
  // Bullet looks up the algorithm by the ordered pair of shape types, so each order needs its own
  // entry.
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
  // Static bodies only move when we move them, and then we update their bounds ourselves.
  world.setForceUpdateAllAabbs(false);
  // Slot 0 is a placeholder without a body: createBody appends after it, and setLayers starts its
  // loop at 1.
  slots.resize(1);
  candidates.reserve(64);
  results.reserve(64);
  triggerHits.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
  // The world holds raw pointers to the bodies, so they have to leave it before the slots free
  // them.
  for (BodySlot& s : slots) removeFromWorld(s);
}

BodySlot* PhysicsWorld::Impl::find(BodyId id, const char* what) {
  if (valid(id)) return &slots[id.index];
  logWarning("PHYSICS: {} on an invalid body handle ({}:{}), ignored", what, id.index, id.generation);
  return nullptr;
}

// Dropping const is only a way to share the lookup and its log line; the result becomes const
// again on return.
const BodySlot* PhysicsWorld::Impl::find(BodyId id, const char* what) const {
  return const_cast<Impl*>(this)->find(id, what);
}

// Bullet's body origin is the shape centre, not our body origin, so the centre offset is turned by
// the body and added. A body at (1, 0, 0) turned 90 degrees about Y with centre (0, 0, 1) gives a
// pose at (2, 0, 0). readPose is the inverse and must change together with this.
btTransform PhysicsWorld::Impl::shapePose(const BodyDesc& d) {
  const btTransform body(toBt(d.rotation), toBt(d.position));
  return body * btTransform(btQuaternion::getIdentity(), toBt(d.shape.centre));
}

BodyDesc PhysicsWorld::Impl::sanitise(const BodyDesc& in) {
  BodyDesc d = in;
  if (d.layer < 0 || d.layer >= PhysicsLayers::kCount) {
    logError("PHYSICS: body layer {} is outside 0..31, using 0", d.layer);
    d.layer = 0;
  }
  // Checked for every motion type, so a body created static already has a usable mass if
  // setMotionType later makes it dynamic.
  d.mass = positiveOr(d.mass, 1.0f, "mass");
  if (!finite(d.position)) {
    logError("PHYSICS: body position is not finite, using the origin");
    d.position = Vec3(0.0f);
  }
  d.rotation = cleanRotation(d.rotation, "body");
  if (!std::isfinite(d.friction) || d.friction < 0.0f) {
    logError("PHYSICS: body friction {} is not a non-negative number, using 0", d.friction);
    d.friction = 0.0f;
  }
  ShapeDesc& s = d.shape;
  if (!finite(s.centre)) {
    logError("PHYSICS: collider centre is not finite, using (0, 0, 0)");
    s.centre = Vec3(0.0f);
  }
  switch (s.type) {
    case ShapeType::Sphere:
      s.radius = positiveOr(s.radius, kMinExtent, "collider radius");
      break;
    case ShapeType::Capsule:
      s.radius = positiveOr(s.radius, kMinExtent, "collider radius");
      // The radius is repaired first because the height falls back to it. If both are bad they
      // become 0.01 and 0.02, which makeShape turns into a sphere.
      s.height = positiveOr(s.height, 2.0f * s.radius, "collider height");
      break;
    case ShapeType::Box:
      s.size.x = positiveOr(s.size.x, kMinExtent, "collider size x");
      s.size.y = positiveOr(s.size.y, kMinExtent, "collider size y");
      s.size.z = positiveOr(s.size.z, kMinExtent, "collider size z");
      break;
  }
  return d;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(const ShapeDesc& s) {
  switch (s.type) {
    case ShapeType::Sphere:
      return std::make_unique<btSphereShape>(s.radius);
    case ShapeType::Capsule: {
      // Our height counts the caps; Bullet's is the distance between the cap centres.
      const float cylinder = s.height - 2.0f * s.radius;
      // Height 1.8 with radius 0.3 leaves a cylinder of 1.2. Height 1 with radius 0.5 leaves 0, so
      // the two caps are one sphere. A height below twice the radius also gives the full sphere,
      // which is then taller than the height asked for; bounds clamps in the same way.
      if (cylinder <= 0.0f) return std::make_unique<btSphereShape>(s.radius);
      return std::make_unique<btCapsuleShape>(s.radius, cylinder);
    }
    case ShapeType::Box: {
      // No margin: a margin rounds the box's edges for the convex (GJK) tests, which queries use.
      auto box = std::make_unique<btBoxShape>(toBt(s.size * 0.5f));
      box->setMargin(0.0f);
      return box;
    }
  }
  return std::make_unique<btSphereShape>(s.radius);
}

void PhysicsWorld::Impl::removeFromWorld(BodySlot& s) {
  // Makes a second call harmless: setShape removes the body itself and apply then tries again. The
  // Bullet body stays alive, ready to be added back.
  if (!s.inWorld) return;
  world.removeRigidBody(s.body.get());
  s.inWorld = false;
  leftWorld(s);
}

void PhysicsWorld::Impl::readPose(BodySlot& s) const {
  // For static and kinematic bodies the description is already the authority. Callers must
  // therefore run this before they change desc.motion, or the last simulated pose is lost.
  if (s.desc.motion != MotionType::Dynamic) return;
  const btTransform& t = s.body->getWorldTransform();
  s.desc.rotation = fromBt(t.getRotation());
  // Undoes shapePose: a pose at (2, 0, 0) less the turned centre (1, 0, 0) gives the body origin
  // (1, 0, 0). It uses the centre in the description, so it has to run before a new shape is
  // stored.
  s.desc.position = fromBt(t.getOrigin() - t.getBasis() * toBt(s.desc.shape.centre));
}

// Brings the Bullet body in line with the description. It does not place the body: the caller must
// have set the world transform already. A dynamic body keeps its velocity.
void PhysicsWorld::Impl::apply(uint32_t index) {
  BodySlot& s = slots[index];
  const BodyDesc& d = s.desc;
  btRigidBody& b = *s.body;
  // Bullet fixes the filter group and mask, and whether it lists the body as static, at insertion,
  // so changes to them only count after removing and adding again.
  removeFromWorld(s);

  const bool dynamic = d.motion == MotionType::Dynamic;
  btVector3 inertia(0, 0, 0);
  if (dynamic) s.shape->calculateLocalInertia(d.mass, inertia);
  b.setMassProps(dynamic ? d.mass : 0.0f, inertia);  // sets CF_STATIC_OBJECT for mass 0; fixed just below
  int flags =
      b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // The three bits were cleared above and are set afresh here, so any motion type can follow any
  // other. The remaining flags of the body are kept.
  if (d.motion == MotionType::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
  if (d.motion == MotionType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (d.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.setCollisionFlags(flags);
  // Turns the local inertia into world space for the current rotation, so it must follow
  // setMassProps.
  b.updateInertiaTensor();
  b.setAngularFactor(d.freezeRotation ? 0.0f : 1.0f);
  // A zero angular factor only blocks new spin from torques and contacts; spin the body already
  // has would go on, so it is cleared too.
  if (d.freezeRotation || !dynamic) b.setAngularVelocity(btVector3(0, 0, 0));
  if (!dynamic) b.setLinearVelocity(btVector3(0, 0, 0));
  // After setMassProps, because Bullet stores a body's gravity as a force worked out from its
  // mass.
  applyGravity(b, dynamic && d.useGravity, gravity);
  b.setFriction(d.friction);

  if (d.motion == MotionType::Kinematic) {
    if (!s.motion) s.motion = std::make_unique<KinematicMotion>();
    // Filled before setMotionState, which reads the pose straight back into the body. The
    // interpolation transform below is the start point for the derived velocity; with an old one
    // there, the next step would report a move that never happened.
    s.motion->pose = b.getWorldTransform();
    b.setMotionState(s.motion.get());
    b.setInterpolationWorldTransform(b.getWorldTransform());
  } else {
    // The motion object is only detached. The slot keeps it for a later return to kinematic, and
    // removeBody frees it.
    b.setMotionState(nullptr);
  }

  // A disabled body is fully configured but not added, so enabling it later takes just another
  // apply.
  if (!d.enabled) return;
  // Triggers never pair in the broadphase: their overlaps are queried after each step.
  const int group = d.isTrigger ? 0 : std::bit_cast<int>(PhysicsLayers::bit(d.layer));
  // The masks are unsigned but Bullet takes int; bit_cast keeps the pattern when bit 31 is in use.
  const int mask = d.isTrigger ? 0 : std::bit_cast<int>(layers.collisionMask(d.layer));
  world.addRigidBody(&b, group, mask);
  s.inWorld = true;
  enteredWorld(index);
  // Comes after addRigidBody, which puts static bodies to sleep, a state that a body since made
  // dynamic would otherwise still carry. The forced call is needed because setActivationState
  // refuses to leave DISABLE_DEACTIVATION.
  if (d.motion == MotionType::Kinematic || (dynamic && d.noSleep)) {
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else if (dynamic) {
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0);
  }
}

// [SECTION] Construction and layers ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsLayers& layers) : m_impl(std::make_unique<Impl>(layers)) {}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsLayers& PhysicsWorld::layers() const { return m_impl->layers; }

void PhysicsWorld::setLayers(const PhysicsLayers& layers) {
  m_impl->layers = layers;
  // The broadphase keeps the masks it was given at insertion, so each live body is added again
  // under the new table. This also wakes dynamic bodies.
  for (uint32_t i = 1; i < m_impl->slots.size(); ++i) {
    if (!m_impl->slots[i].alive) continue;
    m_impl->readPose(m_impl->slots[i]);
    m_impl->apply(i);
  }
}

// [SECTION] Bodies --------------------------------------------------------------------------------------

BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
  Impl& w = *m_impl;
  uint32_t index = 0;
  if (!w.freeSlots.empty()) {
    // The last freed slot is reused first. Its generation was raised on removal, which tells the
    // new body from old handles to the same index.
    index = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(w.slots.size());
    w.slots.emplace_back();
  }
  BodySlot& s = w.slots[index];
  s.alive = true;
  s.desc = Impl::sanitise(desc);
  s.shape = Impl::makeShape(s.desc.shape);
  // Built with mass 0 and hence static at first; apply sets the real mass, inertia and flags.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, s.shape.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = Impl::shapePose(s.desc);
  info.m_friction = s.desc.friction;
  info.m_restitution = 0.0f;
  s.body = std::make_unique<btRigidBody>(info);
  s.body->setUserIndex(static_cast<int>(index));
  // triggerSlots holds each trigger's index once. setTrigger and removeBody must keep it in step
  // with desc.isTrigger.
  if (s.desc.isTrigger) w.triggerSlots.push_back(index);
  w.apply(index);
  ++w.liveCount;
  return w.idOf(index);
}

void PhysicsWorld::removeBody(BodyId id) {
  Impl& w = *m_impl;
  BodySlot* s = w.find(id, "removeBody");
  if (!s) return;
  w.removeFromWorld(*s);
  // The body goes first because it holds raw pointers to the motion state and the shape.
  s->body.reset();
  s->motion.reset();
  s->shape.reset();
  s->alive = false;
  // Raising the generation is what makes existing handles stale. At the top of the range it wraps
  // to 1, so the count never returns to 0.
  s->generation = s->generation == UINT32_MAX ? 1 : s->generation + 1;
  std::erase(w.triggerSlots, id.index);
  w.freeSlots.push_back(id.index);
  --w.liveCount;
}

bool PhysicsWorld::isValid(BodyId id) const { return m_impl->valid(id); }

int PhysicsWorld::bodyCount() const { return m_impl->liveCount; }

Vec3 PhysicsWorld::position(BodyId id) const {
  BodySlot* s = m_impl->find(id, "position");
  if (!s) return Vec3(0.0f);
  // A const getter may refresh the description here, since m_impl points to a non-const Impl.
  m_impl->readPose(*s);
  return s->desc.position;
}

Quat PhysicsWorld::rotation(BodyId id) const {
  BodySlot* s = m_impl->find(id, "rotation");
  if (!s) return identityQuat();
  m_impl->readPose(*s);
  return s->desc.rotation;
}

void PhysicsWorld::setTransform(BodyId id, Vec3 position, Quat rotation) {
  BodySlot* s = m_impl->find(id, "setTransform");
  if (!s) return;
  // A bad position drops the whole call, rotation included, whereas a bad rotation is replaced by
  // the identity and the move still happens.
  if (!finite(position)) {
    logError("PHYSICS: setTransform with a non-finite position, ignored");
    return;
  }
  s->desc.position = position;
  s->desc.rotation = cleanRotation(rotation, "setTransform");
  const btTransform pose = Impl::shapePose(s->desc);
  btRigidBody& b = *s->body;
  b.setWorldTransform(pose);
  if (s->desc.motion == MotionType::Kinematic) {
    // The step reads the motion state and derives the body's velocity from the previous pose.
    s->motion->pose = pose;
  } else {
    // Moving both transforms together makes this a jump with no travel in between. The velocity of
    // a dynamic body is kept.
    b.setInterpolationWorldTransform(pose);
    if (s->desc.motion == MotionType::Dynamic) b.activate(true);
  }
  // The world does not refresh bounds of static bodies by itself, so without this queries would
  // look for them at the old place. A body outside the world has no broadphase entry to update.
  if (s->inWorld) m_impl->world.updateSingleAabb(&b);
  if (s->indexed) m_impl->staticBoxes.stale = true;
}

MotionType PhysicsWorld::motionType(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "motionType");
  return s ? s->desc.motion : MotionType::Static;
}

void PhysicsWorld::setMotionType(BodyId id, MotionType motion) {
  BodySlot* s = m_impl->find(id, "setMotionType");
  if (!s || s->desc.motion == motion) return;
  // Must precede the new type: readPose skips non-dynamic bodies, so a dynamic body turned static
  // would otherwise report an outdated position.
  m_impl->readPose(*s);
  s->desc.motion = motion;
  m_impl->apply(id.index);
}

Vec3 PhysicsWorld::velocity(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "velocity");
  if (!s || s->desc.motion == MotionType::Static) return Vec3(0.0f);
  return fromBt(s->body->getLinearVelocity());
}

void PhysicsWorld::setVelocity(BodyId id, Vec3 velocity) {
  BodySlot* s = m_impl->find(id, "setVelocity");
  if (!s || s->desc.motion != MotionType::Dynamic) return;
  if (!finite(velocity)) {
    logError("PHYSICS: setVelocity with a non-finite velocity, ignored");
    return;
  }
  s->body->setLinearVelocity(toBt(velocity));
  // Setting a velocity does not wake a body in Bullet, and a sleeping one would not move.
  s->body->activate(true);
}

void PhysicsWorld::addForce(BodyId id, Vec3 force, ForceMode mode) {
  BodySlot* s = m_impl->find(id, "addForce");
  if (!s || s->desc.motion != MotionType::Dynamic) return;
  if (!finite(force)) {
    logError("PHYSICS: addForce with a non-finite force, ignored");
    return;
  }
  // Bullet clears accumulated forces after every step, so a continuous force lasts exactly one step.
  if (mode == ForceMode::Continuous) {
    // The force acts over the step: 10 N on 2 kg for 0.02 s adds 0.1 m/s.
    s->body->applyCentralForce(toBt(force));
  } else {
    // An impulse changes the velocity at once and does not depend on the step length: 10 N·s on 2
    // kg adds 5 m/s.
    s->body->applyCentralImpulse(toBt(force));
  }
  s->body->activate(true);
}

float PhysicsWorld::mass(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "mass");
  return s ? s->desc.mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  BodySlot* s = m_impl->find(id, "setMass");
  if (!s) return;
  if (!std::isfinite(mass) || mass <= 0.0f) {
    logError("PHYSICS: setMass({}) is not a positive number, ignored", mass);
    return;
  }
  s->desc.mass = mass;
  // For other motion types the value is only stored; apply picks it up if the body becomes
  // dynamic.
  if (s->desc.motion != MotionType::Dynamic) return;
  btVector3 inertia(0, 0, 0);
  s->shape->calculateLocalInertia(mass, inertia);
  s->body->setMassProps(mass, inertia);
  s->body->updateInertiaTensor();
  // The gravity force has to follow the mass: at 9.81 m/s², going from 2 kg to 4 kg raises it from
  // 19.62 N to 39.24 N. The body can stay in the world, as a positive mass leaves it non-static.
  if (s->desc.useGravity) s->body->setGravity(toBt(m_impl->gravity));
}

bool PhysicsWorld::useGravity(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "useGravity");
  return s && s->desc.useGravity;
}

void PhysicsWorld::setUseGravity(BodyId id, bool on) {
  BodySlot* s = m_impl->find(id, "setUseGravity");
  if (!s || s->desc.useGravity == on) return;
  s->desc.useGravity = on;
  if (s->desc.motion != MotionType::Dynamic) return;
  applyGravity(*s->body, on, m_impl->gravity);
  // A body asleep in mid-air would stay there after gravity is switched on.
  s->body->activate(true);
}

bool PhysicsWorld::freezeRotation(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "freezeRotation");
  return s && s->desc.freezeRotation;
}

void PhysicsWorld::setFreezeRotation(BodyId id, bool on) {
  BodySlot* s = m_impl->find(id, "setFreezeRotation");
  if (!s) return;
  s->desc.freezeRotation = on;
  s->body->setAngularFactor(on ? 0.0f : 1.0f);
  if (on) s->body->setAngularVelocity(btVector3(0, 0, 0));
}

bool PhysicsWorld::noSleep(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "noSleep");
  return s && s->desc.noSleep;
}

void PhysicsWorld::setNoSleep(BodyId id, bool on) {
  BodySlot* s = m_impl->find(id, "setNoSleep");
  if (!s || s->desc.noSleep == on) return;
  s->desc.noSleep = on;
  if (s->desc.motion != MotionType::Dynamic) return;
  s->body->forceActivationState(on ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  // Restarts the sleep timer, so a body allowed to sleep again first has to stay slow for the full
  // delay.
  s->body->setDeactivationTime(0);
}

float PhysicsWorld::friction(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "friction");
  return s ? s->desc.friction : 0.0f;
}

void PhysicsWorld::setFriction(BodyId id, float friction) {
  BodySlot* s = m_impl->find(id, "setFriction");
  if (!s) return;
  if (!std::isfinite(friction) || friction < 0.0f) {
    logError("PHYSICS: setFriction({}) is not a non-negative number, ignored", friction);
    return;
  }
  s->desc.friction = friction;
  s->body->setFriction(friction);
}

// [SECTION] Collider ------------------------------------------------------------------------------------

ShapeDesc PhysicsWorld::shape(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "shape");
  return s ? s->desc.shape : ShapeDesc();
}

void PhysicsWorld::setShape(BodyId id, const ShapeDesc& shape) {
  BodySlot* s = m_impl->find(id, "setShape");
  if (!s) return;
  // Read with the old centre still in place; with the new one the body origin would shift by the
  // difference between the two.
  m_impl->readPose(*s);
  // sanitise works on a whole description, so the new shape is tried in a copy and only the shape
  // is taken back. The other fields have already passed their checks.
  BodyDesc probe = s->desc;
  probe.shape = shape;
  s->desc.shape = Impl::sanitise(probe).shape;
  // Taken out before the swap, so that no pair or contact in the world still refers to the old
  // shape.
  m_impl->removeFromWorld(*s);
  // Bullet keeps the old shape pointer until it is replaced, so swap before freeing.
  std::unique_ptr<btCollisionShape> next = Impl::makeShape(s->desc.shape);
  s->body->setCollisionShape(next.get());
  s->shape = std::move(next);
  // A new centre offset moves Bullet's origin even though the body stays put. All stored poses get
  // the same value, so the change does not show up as a velocity.
  const btTransform pose = Impl::shapePose(s->desc);
  s->body->setWorldTransform(pose);
  s->body->setInterpolationWorldTransform(pose);
  if (s->motion) s->motion->pose = pose;
  m_impl->apply(id.index);
}

bool PhysicsWorld::enabled(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "enabled");
  return s && s->desc.enabled;
}

void PhysicsWorld::setEnabled(BodyId id, bool on) {
  BodySlot* s = m_impl->find(id, "setEnabled");
  if (!s || s->desc.enabled == on) return;
  m_impl->readPose(*s);
  s->desc.enabled = on;
  m_impl->apply(id.index);
}

bool PhysicsWorld::isTrigger(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "isTrigger");
  return s && s->desc.isTrigger;
}

void PhysicsWorld::setTrigger(BodyId id, bool on) {
  BodySlot* s = m_impl->find(id, "setTrigger");
  if (!s || s->desc.isTrigger == on) return;
  m_impl->readPose(*s);
  s->desc.isTrigger = on;
  if (on) {
    // The early return for an unchanged value keeps an index from being added twice.
    m_impl->triggerSlots.push_back(id.index);
  } else {
    std::erase(m_impl->triggerSlots, id.index);
  }
  m_impl->apply(id.index);
}

int PhysicsWorld::layer(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "layer");
  return s ? s->desc.layer : 0;
}

void PhysicsWorld::setLayer(BodyId id, int layer) {
  BodySlot* s = m_impl->find(id, "setLayer");
  if (!s || s->desc.layer == layer) return;
  if (layer < 0 || layer >= PhysicsLayers::kCount) {
    logError("PHYSICS: setLayer({}) is outside 0..31, ignored", layer);
    return;
  }
  m_impl->readPose(*s);
  s->desc.layer = layer;
  // The layer is part of the filter fixed at insertion, so the body has to be added again.
  m_impl->apply(id.index);
}

uint64_t PhysicsWorld::userData(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "userData");
  return s ? s->desc.userData : 0;
}

void PhysicsWorld::setUserData(BodyId id, uint64_t data) {
  BodySlot* s = m_impl->find(id, "setUserData");
  if (s) s->desc.userData = data;
}

Bounds PhysicsWorld::bounds(BodyId id) const {
  const BodySlot* s = m_impl->find(id, "bounds");
  if (!s) return Bounds{};
  const ShapeDesc& shape = s->desc.shape;
  // Already the pose of the shape centre, and current for dynamic bodies, so neither readPose nor
  // the centre offset is needed.
  const btTransform& pose = s->body->getWorldTransform();
  const btVector3 c = pose.getOrigin();
  btVector3 extent;
  switch (shape.type) {
    case ShapeType::Sphere:
      extent = btVector3(shape.radius, shape.radius, shape.radius);
      break;
    case ShapeType::Capsule: {
      // Cap centres swept by the radius.
      const float half = std::max(0.0f, shape.height * 0.5f - shape.radius);
      const btVector3 axis = pose.getBasis() * btVector3(0, half, 0);
      // Height 1.8 and radius 0.3 give half = 0.6: upright the extent is (0.3, 0.9, 0.3), lying
      // along X it is (0.9, 0.3, 0.3).
      extent = axis.absolute() + btVector3(shape.radius, shape.radius, shape.radius);
      break;
    }
    case ShapeType::Box:
      // Absolute basis entries add up the reach of all three box axes. Size (2, 1, 1) turned 90
      // degrees about Y gives the extent (0.5, 0.5, 1).
      extent = pose.getBasis().absolute() * toBt(shape.size * 0.5f);
      break;
  }
  return Bounds{fromBt(c - extent), fromBt(c + extent)};
}

// [SECTION] Simulation ----------------------------------------------------------------------------------

Vec3 PhysicsWorld::gravity() const { return m_impl->gravity; }

void PhysicsWorld::setGravity(Vec3 gravity) {
  if (!finite(gravity)) {
    logError("PHYSICS: setGravity with a non-finite vector, ignored");
    return;
  }
  // Our own copy is what apply, setMass and setUseGravity read later.
  m_impl->gravity = gravity;
  // Bullet hands the new gravity to every body that has not opted out.
  m_impl->world.setGravity(toBt(gravity));
}

void PhysicsWorld::step(float dt) {
  if (!std::isfinite(dt) || dt <= 0.0f) {
    logError("PHYSICS: step({}) needs a positive time step, no step run", dt);
    return;
  }
  Impl& w = *m_impl;
  // With 0 substeps Bullet advances by exactly dt. With substeps it would cut time into its
  // default 1/60 s, so 0.02 s would run one step and carry about 0.0033 s over.
  w.world.stepSimulation(dt, 0);
  // Bullet refreshes bounds before its collision pass; refresh them after the move too, so queries and
  // triggers see where bodies are now.
  w.world.updateAabbs();
  ++w.steps;
  // Last, because the overlaps are found with the bounds refreshed above.
  w.updateTriggers();
}

uint64_t PhysicsWorld::stepCount() const { return m_impl->steps; }
PhysicsWorld::QueryCounts PhysicsWorld::queryCounts() const { return m_impl->queryCounts; }

std::span<const TriggerContact> PhysicsWorld::triggerEnters() const { return m_impl->enters; }
std::span<const TriggerContact> PhysicsWorld::triggerExits() const { return m_impl->exits; }
std::span<const TriggerContact> PhysicsWorld::triggerOverlaps() const { return m_impl->overlaps; }

}  // namespace kb
