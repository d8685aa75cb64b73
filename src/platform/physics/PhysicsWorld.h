#pragma once
// PhysicsWorld: bodies with one collider shape each, layers, fixed steps, overlap queries, ray casts,
// trigger enter/exit lists and debug outlines. Bullet stays behind this header.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsTypes.h"

namespace kb {

/// A physics scene. Single-threaded; call everything from the thread that steps it.
///
/// Frame phase: change bodies (velocities, forces, kinematic transforms) before `step`; read positions,
/// trigger lists and run queries after it. Queries always see the current state, including changes made
/// since the last step (transforms, layers, enabled flags, shapes, added and removed bodies).
///
/// Handles: every function taking a BodyId accepts a null or stale handle; it logs one line and does
/// nothing (getters return the default value).
///
/// Touching: a shape within kTouchTolerance (1 mm) of another counts as touching, for queries and for
/// triggers alike; a shape 1 cm away does not.
class PhysicsWorld {
 public:
  /// `layers` gives the collision matrix (which layers collide); it is copied.
  explicit PhysicsWorld(const PhysicsLayers& layers = PhysicsLayers());
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  const PhysicsLayers& layers() const;
  /// Replaces the layer table; collision filters of every body are rebuilt at once.
  void setLayers(const PhysicsLayers& layers);

  // ---- Bodies ----------------------------------------------------------------------------------------

  /// Adds a body. Bad fields (layer outside 0..31, mass <= 0 on a dynamic body, non-positive or
  /// non-finite sizes, non-finite transform) log one line each and fall back to a safe value.
  /// Cost: one broadphase insertion (fine for hundreds at a time; avoid doing it every step).
  [[nodiscard]] BodyId createBody(const BodyDesc& desc);
  /// Removes a body; its handle reads as invalid from now on. Removing an invalid handle logs and does
  /// nothing.
  void removeBody(BodyId id);
  /// True while the body exists (enabled or not).
  bool isValid(BodyId id) const;
  int bodyCount() const;

  /// World position of the body origin (the shape centre is offset from it by `shape.centre`).
  Vec3 position(BodyId id) const;
  Quat rotation(BodyId id) const;
  /// Kinematic bodies: the move for the next step (contacts see the body travel there, so it pushes
  /// dynamic bodies). Static and dynamic bodies: a teleport. Takes effect at once for queries.
  void setTransform(BodyId id, Vec3 position, Quat rotation);
  void setPosition(BodyId id, Vec3 position) { setTransform(id, position, rotation(id)); }

  MotionType motionType(BodyId id) const;
  void setMotionType(BodyId id, MotionType motion);

  /// Linear velocity in m/s. Kinematic bodies report the velocity of their last move; static bodies 0.
  Vec3 velocity(BodyId id) const;
  /// Sets the linear velocity of a dynamic body (wakes it). Ignored for static and kinematic bodies.
  void setVelocity(BodyId id, Vec3 velocity);
  /// Adds a force (N, over exactly the next step) or an impulse (N·s, now) at the centre of mass of a
  /// dynamic body (wakes it). Ignored for static and kinematic bodies.
  void addForce(BodyId id, Vec3 force, ForceMode mode = ForceMode::Continuous);

  float mass(BodyId id) const;
  /// kg; values <= 0 or non-finite log and are ignored.
  void setMass(BodyId id, float mass);
  bool useGravity(BodyId id) const;
  void setUseGravity(BodyId id, bool on);
  bool freezeRotation(BodyId id) const;
  /// Angular factor 0 (and angular velocity cleared) when on.
  void setFreezeRotation(BodyId id, bool on);
  bool noSleep(BodyId id) const;
  void setNoSleep(BodyId id, bool on);
  float friction(BodyId id) const;
  void setFriction(BodyId id, float friction);

  // ---- Collider --------------------------------------------------------------------------------------

  /// The body's shape description (a default one for an invalid handle).
  ShapeDesc shape(BodyId id) const;
  /// Replaces the shape; takes effect at once.
  void setShape(BodyId id, const ShapeDesc& shape);
  bool enabled(BodyId id) const;
  /// A disabled body leaves collisions, queries and triggers at once; its state is kept.
  void setEnabled(BodyId id, bool on);
  bool isTrigger(BodyId id) const;
  void setTrigger(BodyId id, bool on);
  int layer(BodyId id) const;
  /// Takes effect at once for queries and collisions. Outside 0..31 logs and is ignored.
  void setLayer(BodyId id, int layer);
  uint64_t userData(BodyId id) const;
  void setUserData(BodyId id, uint64_t data);
  /// World-space bounds of the shape at its current transform (exact for the shape, no margins).
  Bounds bounds(BodyId id) const;

  // ---- Simulation ------------------------------------------------------------------------------------

  /// m/s², default (0, -9.81, 0).
  Vec3 gravity() const;
  void setGravity(Vec3 gravity);

  /// Runs exactly one fixed step of `dt` seconds, then updates the trigger lists. `dt` <= 0 or non-finite
  /// logs and runs nothing.
  void step(float dt);
  /// Number of steps run so far.
  uint64_t stepCount() const;

  /// Queries run so far, by kind (bad input that returns early counts too): what a workload did, so two
  /// runs or two engines can be compared on counts as well as on time.
  struct QueryCounts {
    uint64_t boxes = 0, spheres = 0, capsules = 0, rays = 0;
  };
  QueryCounts queryCounts() const;

  /// Trigger pairs that began touching during the last step, sorted. Valid until the next step.
  std::span<const TriggerContact> triggerEnters() const;
  /// Trigger pairs that stopped touching during the last step (also when a body was disabled or
  /// removed; a removed body's handle then reads as invalid), sorted. Valid until the next step.
  std::span<const TriggerContact> triggerExits() const;
  /// Every trigger pair touching after the last step, sorted.
  std::span<const TriggerContact> triggerOverlaps() const;

  // ---- Queries ---------------------------------------------------------------------------------------
  // Bodies on a layer whose bit is set in `mask` that touch the shape, sorted by handle. The span points
  // into a buffer of the world and stays valid until the next query, step or body change; copy it to keep
  // it. No allocation once the buffers have grown to the largest result seen. Bad input (negative sizes,
  // non-finite values) logs one line and returns nothing. `filter` may leave further bodies out.

  std::span<const BodyId> overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, uint32_t mask,
                                     QueryTriggers triggers = QueryTriggers::Include,
                                     QueryFilter filter = {});
  std::span<const BodyId> overlapBox(Vec3 centre, Vec3 halfExtents, uint32_t mask,
                                     QueryTriggers triggers = QueryTriggers::Include) {
    return overlapBox(centre, halfExtents, identityQuat(), mask, triggers);
  }
  std::span<const BodyId> overlapSphere(Vec3 centre, float radius, uint32_t mask,
                                        QueryTriggers triggers = QueryTriggers::Include,
                                        QueryFilter filter = {});
  /// Capsule whose cap centres are `a` and `b` (a sphere when they coincide).
  std::span<const BodyId> overlapCapsule(Vec3 a, Vec3 b, float radius, uint32_t mask,
                                         QueryTriggers triggers = QueryTriggers::Include,
                                         QueryFilter filter = {});
  /// Closest hit along `direction` (need not be unit length) within `maxDistance` metres. A ray that starts
  /// inside a shape does not hit that shape.
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                                QueryTriggers triggers = QueryTriggers::Include, QueryFilter filter = {});

  // ---- Debug -----------------------------------------------------------------------------------------

  /// Appends the outline of every enabled collider as line segments. Colours: static grey-green,
  /// kinematic blue, dynamic orange, triggers yellow.
  void appendDebugLines(std::vector<DebugLine>& out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace kb
