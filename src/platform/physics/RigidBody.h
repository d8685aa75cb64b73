#pragma once
// RigidBody: makes the colliders of its scene object move under the physics (or follow the object, when
// kinematic).

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace kb {

class Collider;
class PhysicsSystem;

/// Dynamic by default: the simulation moves the object (its world pose is written after every step; a
/// transform set by gameplay between steps teleports the body). Kinematic: the body follows the object's
/// world transform each step, also under a moving parent, and pushes dynamic bodies.
///
/// Fields are read before every step. Velocities and forces act on the object's main collider (see
/// Collider); set before the object has one in the simulation, they are kept and applied when it does.
class RigidBody : public Component {
  KB_COMPONENT(RigidBody, Component)

 public:
  float mass = 1.0f;  ///< kg
  bool useGravity = true;
  bool isKinematic = false;
  /// Contacts never turn the body (characters).
  bool freezeRotation = false;
  /// Never deactivated (characters and bodies driven by velocity every step).
  bool noSleep = false;
  /// Bodies in this game are mostly driven by velocities, which friction would fight: none by default.
  float friction = 0.0f;

  /// Linear velocity in m/s: of the last step (kinematic: of the last move), or as last set while the body
  /// is not simulated yet.
  Vec3 velocity() const;
  /// Takes effect at once for a dynamic body. Ignored (kept) while kinematic.
  void setVelocity(Vec3 velocity);
  /// Continuous: a force in newtons over exactly the next physics step. Impulse: N·s, at once.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Continuous);

  /// The collider that carries this body, or nullptr.
  Collider* mainCollider() const;

 private:
  friend class PhysicsSystem;
  Vec3 m_velocity{0.0f};
  bool m_velocityPending = false;
  Vec3 m_pendingForce{0.0f};
  Vec3 m_pendingImpulse{0.0f};
  // The object's colliders in component order, as of `m_lookupVersion` of its component list; a unit
  // asks for its collider several times a frame, and its list holds many behaviours besides.
  mutable bool m_lookupValid = false;
  mutable std::uint32_t m_lookupVersion = 0;
  mutable std::vector<Collider*> m_colliders;
};

}  // namespace kb
