#pragma once
// Physics: the queries and settings gameplay uses, on the current world's PhysicsSystem.

#include <optional>
#include <span>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace kb {

class Collider;

/// Closest ray hit, as a collider.
struct RaycastHit {
  Collider* collider = nullptr;  ///< valid during this frame
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

/// Queries against the current world's colliders. Results are sorted (by backend handle, i.e. stable for
/// a given scene) and point into a buffer reused by the next query: copy them to keep them, and do not
/// hold the pointers past this frame (use Ref<Collider>). No allocation in steady state.
///
/// What they see: layers (the object's, now), enabled flags, active objects and destruction at once;
/// transforms and sizes as of the last physics step or `syncTransforms()`. Destroyed colliders never
/// appear. `mask` absent means every layer but "Ignore Raycast". Touching counts (within 1 mm).
class Physics {
 public:
  static std::span<Collider* const> overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation = identityQuat(),
                                               std::optional<uint32_t> mask = std::nullopt,
                                               QueryTriggers triggers = QueryTriggers::Include);
  static std::span<Collider* const> overlapSphere(Vec3 centre, float radius,
                                                  std::optional<uint32_t> mask = std::nullopt,
                                                  QueryTriggers triggers = QueryTriggers::Include);
  /// Capsule whose cap centres are `a` and `b`.
  static std::span<Collider* const> overlapCapsule(Vec3 a, Vec3 b, float radius,
                                                   std::optional<uint32_t> mask = std::nullopt,
                                                   QueryTriggers triggers = QueryTriggers::Include);
  /// Closest hit within `maxDistance` metres along `direction`.
  static std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           std::optional<uint32_t> mask = std::nullopt,
                                           QueryTriggers triggers = QueryTriggers::Include);

  /// m/s², default (0, -9.81, 0).
  static Vec3 gravity();
  static void setGravity(Vec3 gravity);
  /// Pushes object transforms and collider fields to the simulation now, for queries right after a move.
  static void syncTransforms();
};

/// Makes sure the physics component types are registered for content loading by name.
void registerPhysicsTypes();

}  // namespace kb
