#pragma once
// PhysicsSystem: the world's physics. Keeps one backend body per collider and, every physics step,
// pushes object transforms and component fields in, steps, writes dynamic bodies back and delivers
// trigger enters.

#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsTypes.h"

namespace kb {

class Behaviour;
class Collider;
class PhysicsWorld;
class RigidBody;
class SceneObject;
class World;

/// Made on first use by the colliders (`world.requireSystem<PhysicsSystem>()`). Loads the layer table
/// from `content/physics/layers.json` (falls back to all-colliding defaults with one log line) and names
/// the world's layers after it.
///
/// Per physics step (frame phase 3, after every behaviour's onPhysicsStep):
///   1. objects → bodies: world poses of static and kinematic colliders' objects, teleports of dynamic
///      ones, changed fields, layers and scales;
///   2. one simulation step;
///   3. dynamic bodies → objects (world position and rotation);
///   4. afterwards, onTriggerEnter(other collider) to every behaviour of both objects of each new trigger
///      pair, once (behaviours of an active object, enabled or not; pairs within one object are skipped).
///      Static colliders count too (a static mover entering a trigger is reported), so a trigger placed
///      touching level geometry reports that geometry once, at its first step.
class PhysicsSystem : public WorldSystem {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  void physicsStep(World& world, float dt) override;
  void afterPhysicsStep(World& world) override;

  PhysicsWorld& backend() { return *m_backend; }
  const PhysicsLayers& layers() const { return m_layers; }
  /// Replaces the layer table (names and matrix); takes effect at once.
  void setLayers(const PhysicsLayers& layers);
  /// Layers that queries use when the caller gives no mask: all but "Ignore Raycast".
  uint32_t defaultQueryMask() const { return m_defaultMask; }

  /// Pushes every collider's object transform and fields to the simulation now (step 1 above).
  void sync();
  /// The live collider of a backend body, or nullptr.
  Collider* colliderOf(BodyId body) const;
  /// True when a query may report this collider now: alive, enabled, object active, on a layer in `mask`,
  /// and not a trigger when triggers are ignored.
  static bool reportable(const Collider& c, uint32_t mask, QueryTriggers triggers);
  /// The layer mask a query of colliders on `mask` may hand to the backend: `mask` itself while every
  /// body's layer is its object's (no object changed layer since the last sync), every layer otherwise.
  /// A narrow mask lets the backend skip the broadphase for the static environment.
  uint32_t backendMask(uint32_t mask) const;

  /// The collider's rigid body (nullptr: static) and whether the collider carries it (`main`), from the
  /// collider's cached lookup, redone when the object's component list changes.
  static RigidBody* bodyOf(Collider& collider, bool& main);

  // Called by the components.
  void attach(Collider& collider);
  void detach(Collider& collider);
  void release(Collider& collider);

 private:
  /// What the simulation should hold for a collider right now.
  static Collider::Applied wanted(Collider& c);
  void syncOne(Collider& c);
  void deliver(SceneObject& receiver, Collider& other);

  World& m_world;
  std::unique_ptr<PhysicsWorld> m_backend;
  PhysicsLayers m_layers;
  uint32_t m_defaultMask = kAllLayers;
  std::uint64_t m_layersSyncedAt = ~std::uint64_t{0};  // layerChanges() at the end of the last sync
  std::vector<Ref<Collider>> m_byBody;                 // by backend slot index
  std::vector<Ref<Collider>> m_colliders;              // attached, in attach order
  std::vector<TriggerContact> m_enters;
  std::vector<Ref<Behaviour>> m_receivers;

 public:
  /// Buffer the Physics queries fill (reused).
  std::vector<Collider*> queryResults;
};

}  // namespace kb
