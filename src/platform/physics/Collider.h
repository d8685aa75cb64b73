#pragma once
// Collider: the shape of a scene object for the physics. Capsule, box and sphere colliders derive from it.

#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/physics/PhysicsTypes.h"

namespace kb {

class PhysicsSystem;
class RigidBody;

/// Base of the collider components. Its `enabled` flag is the Behaviour's: a disabled collider (or one on
/// an inactive object) leaves collisions, queries and triggers at once.
///
/// Without a RigidBody on its object a collider is static (it still follows its object when the object is
/// moved: static movers enter triggers). With one, the first collider of the object (non-triggers before
/// triggers) is the simulated body; any further colliders of that object follow it as kinematic bodies.
///
/// Fields are read by the physics before every step (and by Physics::syncTransforms): changes to
/// `centre`, sizes and the object's transform and scale reach the simulation then. `isTrigger`, `enabled`
/// and the object's layer are honoured by queries at once.
class Collider : public Behaviour {
  KB_COMPONENT(Collider, Behaviour)

 public:
  /// Shape centre in the object's local space (metres, scaled with the object).
  Vec3 centre{0.0f};
  /// No contact response: other colliders pass through and `onTriggerEnter` is delivered instead.
  bool isTrigger = false;

  /// World-space bounds of the shape as the physics last saw it (empty bounds at the object's position
  /// when the collider is not in the simulation).
  Bounds bounds() const;
  /// The RigidBody on this collider's object, or nullptr.
  RigidBody* rigidBody() const;

  /// The shape in the object's local space, scaled by `scale` (the object's world scale).
  virtual ShapeDesc shapeDesc(Vec3 scale) const = 0;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// Backend handle (null while not in the simulation). For the physics layer.
  BodyId body() const { return m_body; }

  /// The state the physics keeps in sync with the collider, its object and its rigid body.
  struct Applied {
    ShapeDesc shape;
    int layer = -1;
    bool isTrigger = false;
    MotionType motion = MotionType::Static;
    float mass = 0.0f;
    bool useGravity = true;
    bool freezeRotation = false;
    bool noSleep = false;
    float friction = -1.0f;
    Vec3 position{0.0f};
    Quat rotation = identityQuat();
  };

 private:
  friend class PhysicsSystem;
  BodyId m_body;
  Applied m_applied;  // what the simulation was last given, to push only changes

  // Lookups the physics keeps between steps. The object's rigid body (nullptr: none), as of
  // `m_lookupVersion` of the object's component list; the world scale
  // behind `m_applied.shape` and the pose in `m_applied`, as of the transform's world version
  // `m_poseVersion`.
  bool m_lookupValid = false;
  std::uint32_t m_lookupVersion = 0;
  RigidBody* m_rigidBody = nullptr;
  bool m_poseValid = false;
  std::uint32_t m_poseVersion = 0;
  Vec3 m_worldScale{1.0f};
};

}  // namespace kb
