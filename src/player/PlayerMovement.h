#pragma once
// PlayerMovement: walks the fighter on the ground in two axes, jumps, steers in the air, turns it toward
// the direction of travel, refuses walls and leaving the camera's view, and keeps the ground, fall,
// speed and jump parameters of the animation up to date.
//
// Velocities reach the rigid body only in a physics step: movement stores a pending velocity
// (`fixedVelocity`, `updateVelocity`), applied by the next physics step while the state is one of
// `MovementStates`.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "combat/UnitState.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Frustum.h"
#include "player/InputAction.h"

namespace kb {
class CapsuleCollider;
class RigidBody;
}  // namespace kb
class PlayerCombat;
class UnitAnimator;

class PlayerMovement : public kb::Behaviour {
  KB_COMPONENT(PlayerMovement, kb::Behaviour)
 public:
  kb::Ref<UnitAnimator> animator;
  kb::Ref<kb::RigidBody> rb;
  kb::Ref<UnitState> playerState;
  kb::Ref<kb::CapsuleCollider> capsule;
  float walkSpeed = 3.0f;        ///< units/s sideways
  float ZSpeed = 1.5f;           ///< units/s in depth
  float JumpForce = 8.0f;        ///< units/s upward at take-off
  bool AllowAirControl = false;  ///< not read
  bool AllowDepthJumping = false;
  float AirAcceleration = 3.0f;
  float AirMaxSpeed = 3.0f;          ///< units/s
  float rotationSpeed = 15.0f;       ///< rad/s on the ground
  float jumpRotationSpeed = 30.0f;   ///< rad/s in the air
  float lookAheadDistance = 0.2f;    ///< units the wall probe looks ahead
  float landRecoveryTime = 0.1f;     ///< seconds in LAND after touching down
  std::uint32_t CollisionLayer = 0;  ///< layers that count as ground and walls
  std::string jumpUpVoice;
  std::string jumpLandVoice;
  DIRECTION currentDirection = static_cast<DIRECTION>(0);
  kb::Vec2 inputDirection{0.0f};
  bool jumpInProgress = false;
  bool isGrounded = false;
  bool isDead = false;
  kb::Vec3 fixedVelocity{0.0f};
  bool updateVelocity = false;
  std::array<kb::Plane, 6> frustrumPlanes{};
  bool playerInCameraView = false;
  float frustrumDistance = 1.0f;  ///< not read
  kb::Ref<PlayerCombat> playerCombat;
  std::vector<UNITSTATE> MovementStates{UNITSTATE::IDLE,          UNITSTATE::WALK,
                                        UNITSTATE::JUMPING,       UNITSTATE::JUMPKICK,
                                        UNITSTATE::LAND,          UNITSTATE::PK_PICKED_WAKING,
                                        UNITSTATE::PK_PICKED_IDLE};
  std::vector<UNITSTATE> PickUpStates{UNITSTATE::PK_PICKED_WAKING, UNITSTATE::PK_PICKUP, UNITSTATE::PK_THROW,
                                      UNITSTATE::PK_PICKED_IDLE};

  void onEnable() override;
  void onDisable() override;
  void onFirstFrame() override;
  void onPhysicsStep() override;

  /// The movement event.
  void InputEvent(kb::Vec2 dir);
  /// The combat event: only JUMP is handled here.
  void InputEventAction(INPUTACTION action);
  /// Capsule overlap against CollisionLayer reaching 0.1 below the feet; stored in isGrounded.
  bool IsGrounded();
  void MoveGrounded();
  void MoveAirborne();
  bool WallInFront();
  /// True without a main camera; otherwise whether a box one unit ahead of the fighter is in view.
  bool PlayerInsideCamViewArea();
  /// Turns gradually toward facing `dir` (Left or Right only; other values are ignored).
  void LookToDir(DIRECTION dir);
  void SetDirection(DIRECTION dir);
  void updateDirection() { LookToDir(currentDirection); }
  DIRECTION getCurrentDirection() const { return currentDirection; }
  void setPlayerState(UNITSTATE state);
  bool isPickUp_State() const;
  void SetVelocity(kb::Vec3 velocity);
  /// Clears jumpInProgress and stops this behaviour's routines.
  void CancelJump();
  /// The named message "Death".
  void Death();

  /// The shared unit state (IDLE when there is none).
  UNITSTATE state() const;

 private:
  kb::Routine DoJump();
  bool inMovementState() const;
  float fallingVy() const;
};
