/*
 * Turns input events into a pending velocity, a facing and a unit state, and lets the physics step
 * carry the velocity to the body. A movement event goes to the ground or the air branch by
 * jumpInProgress, which the jump routine raises at take-off and lowers on landing. That routine
 * times itself by isGrounded, refreshed in each physics step, so it depends on the step running.
 * The unit state is shared with PlayerCombat: once a blow moves it out of MovementStates, input
 * and pending velocity have no effect until it returns.
 */
#include "player/PlayerMovement.h"

#include <algorithm>
#include <cmath>

#include "combat/GameLinks.h"
#include "combat/UnitAnimator.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"

KB_DEFINE_COMPONENT(PlayerMovement, "PlayerMovement")

void PlayerMovement::describe(kb::TypeBuilder<PlayerMovement>& t) {
  t.field("animator", &PlayerMovement::animator)
      .field("rb", &PlayerMovement::rb)
      .field("playerState", &PlayerMovement::playerState)
      .field("capsule", &PlayerMovement::capsule)
      .field("walkSpeed", &PlayerMovement::walkSpeed)
      .field("ZSpeed", &PlayerMovement::ZSpeed)
      .field("JumpForce", &PlayerMovement::JumpForce)
      .field("AllowAirControl", &PlayerMovement::AllowAirControl)
      .field("AllowDepthJumping", &PlayerMovement::AllowDepthJumping)
      .field("AirAcceleration", &PlayerMovement::AirAcceleration)
      .field("AirMaxSpeed", &PlayerMovement::AirMaxSpeed)
      .field("rotationSpeed", &PlayerMovement::rotationSpeed)
      .field("jumpRotationSpeed", &PlayerMovement::jumpRotationSpeed)
      .field("lookAheadDistance", &PlayerMovement::lookAheadDistance)
      .field("landRecoveryTime", &PlayerMovement::landRecoveryTime)
      .field("CollisionLayer", &PlayerMovement::CollisionLayer)
      .field("jumpUpVoice", &PlayerMovement::jumpUpVoice)
      .field("jumpLandVoice", &PlayerMovement::jumpLandVoice)
      .field("currentDirection", &PlayerMovement::currentDirection)
      .field("inputDirection", &PlayerMovement::inputDirection)
      .field("jumpInProgress", &PlayerMovement::jumpInProgress)
      .field("isGrounded", &PlayerMovement::isGrounded)
      .field("isDead", &PlayerMovement::isDead)
      .field("fixedVelocity", &PlayerMovement::fixedVelocity)
      .field("updateVelocity", &PlayerMovement::updateVelocity)
      .field("playerInCameraView", &PlayerMovement::playerInCameraView)
      .field("frustrumDistance", &PlayerMovement::frustrumDistance)
      .field("playerCombat", &PlayerMovement::playerCombat);
  t.op("Death", &PlayerMovement::Death)
      .op("CancelJump", &PlayerMovement::CancelJump)
      .op("SetDirection", &PlayerMovement::SetDirection)
      .op("updateDirection", &PlayerMovement::updateDirection)
      .op("setPlayerState", &PlayerMovement::setPlayerState);
}

namespace {
// Nearest integer, halves to the even neighbour.
float roundHalfEven(float v) { return std::nearbyint(v); }
}  // namespace

// Paired with onDisable: without the unsubscribe, the shared input events would keep calling a
// disabled fighter.
void PlayerMovement::onEnable() {
  InputManager::onInputEvent.subscribe(this, &PlayerMovement::InputEvent);
  InputManager::onCombatInputEvent.subscribe(this, &PlayerMovement::InputEventAction);
}

void PlayerMovement::onDisable() {
  InputManager::onInputEvent.unsubscribe(this, &PlayerMovement::InputEvent);
  InputManager::onCombatInputEvent.unsubscribe(this, &PlayerMovement::InputEventAction);
}

// References already set are kept and only empty ones are searched for, except playerCombat, which
// is looked up regardless. A missing part is logged and play goes on, so later code must keep
// testing for null.
void PlayerMovement::onFirstFrame() {
  if (!animator) animator = object().getComponentInChildren<UnitAnimator>();
  if (!rb) rb = getComponent<kb::RigidBody>();
  if (!playerState) playerState = getComponent<UnitState>();
  if (!capsule) capsule = getComponent<kb::CapsuleCollider>();
  playerCombat = getComponent<PlayerCombat>();
  const std::string& n = object().name();
  if (!animator) kb::logError("No animator found inside " + n);
  if (!rb) kb::logError("No Rigidbody component found on " + n);
  if (!playerState) kb::logError("No UnitState component found on " + n);
  if (!capsule) kb::logError("No Capsule Collider found on " + n);
}

// IDLE is one of the default MovementStates, so a fighter without a UnitState can still walk.
UNITSTATE PlayerMovement::state() const {
  const UnitState* s = playerState.get();
  return s ? s->currentState : UNITSTATE::IDLE;
}

bool PlayerMovement::inMovementState() const { return isStateIn(MovementStates, state()); }

bool PlayerMovement::isPickUp_State() const { return isStateIn(PickUpStates, state()); }

void PlayerMovement::onPhysicsStep() {
  isGrounded = IsGrounded();
  // Deadly ground counts as ground too; otherwise a jump ending on it would never leave the
  // airborne wait in DoJump.
  if (!isGrounded) {
    PlayerCombat* pc = playerCombat.get();
    isGrounded = pc && pc->IsGround_Dead();
  }
  if (UnitAnimator* a = animator.get()) {
    a->SetAnimatorBool("isGrounded", isGrounded);
    if (!isPickUp_State()) {
      const float vy = rb ? rb->velocity().y : 0.0f;
      a->SetAnimatorBool("Falling", !isGrounded && vy < 0.1f && state() != UNITSTATE::KNOCKDOWN);
    }
    a->currentDirection = currentDirection;
  }
  playerInCameraView = PlayerInsideCamViewArea();
  // In any other state the pending velocity is kept, not dropped, and would take effect on return
  // to a movement state.
  if (updateVelocity && inMovementState()) {
    if (kb::RigidBody* body = rb.get()) body->setVelocity(fixedVelocity);
    updateVelocity = false;
  }
}

// With a radius of 0.4 the lower sphere sits 0.3 above the position, so it reaches 0.1 below. The
// result overwrites isGrounded, deadly ground included, until the next physics step.
bool PlayerMovement::IsGrounded() {
  const kb::CapsuleCollider* c = capsule.get();
  if (!c) return isGrounded = false;
  const kb::Vec3 p = transform().position();
  const auto hits =
      kb::Physics::overlapCapsule(p + c->centre, p + kb::kUp * (c->radius - 0.1f), c->radius, CollisionLayer);
  isGrounded = !hits.empty();
  return isGrounded;
}

// The sphere is lifted by its radius plus 0.1 so that the floor does not count as a wall. Input is
// negated as in the walk velocity: x of 1 with a look-ahead of 0.2 moves the probe 0.2 toward -x.
bool PlayerMovement::WallInFront() {
  const kb::CapsuleCollider* c = capsule.get();
  if (!c) return false;
  const kb::Vec3 centre = transform().position() + kb::kUp * (c->radius + 0.1f) +
                          kb::Vec3(-inputDirection.x, 0.0f, -inputDirection.y) * lookAheadDistance;
  const auto hits = kb::Physics::overlapSphere(centre, c->radius, CollisionLayer);
  for (kb::Collider* h : hits)
    if (kb::PhysicsLayers::bit(h->object().layer()) & CollisionLayer) return true;
  return false;
}

bool PlayerMovement::PlayerInsideCamViewArea() {
  kb::Camera* cam = GameLinks::mainCamera(world());
  if (!cam) return true;
  const kb::Frustum f = cam->view().frustum();
  frustrumPlanes = f.planes();
  const float r = capsule ? capsule->radius : 0.5f;
  // Without a Left or Right facing the box stays on the fighter instead of one unit ahead.
  const float d = isFacingDirection(currentDirection) ? static_cast<float>(currentDirection) : 0.0f;
  const kb::Vec3 centre = transform().position() + kb::Vec3(d, 0.0f, 0.0f);
  return f.visible(kb::Aabb::fromCenterExtents(centre, kb::Vec3(r * 0.5f)));
}

void PlayerMovement::InputEvent(kb::Vec2 dir) {
  inputDirection = dir;
  if (inMovementState() && !isDead) {
    if (jumpInProgress)
      MoveAirborne();
    else
      MoveGrounded();
  }
}

// A new velocity replaces the vertical part as well, so the fall is carried over with one step of
// gravity added: -1 with gravity -10 and a 0.02 s step gives -1.2.
float PlayerMovement::fallingVy() const {
  const kb::RigidBody* body = rb.get();
  const float vy = body ? body->velocity().y : 0.0f;
  return vy + kb::Physics::gravity().y * world().clock().physicsStep();
}

void PlayerMovement::MoveGrounded() {
  // DoJump ends LAND itself; going on would write WALK or IDLE and cut the recovery short.
  if (state() == UNITSTATE::LAND) return;
  const float x = inputDirection.x, y = inputDirection.y;
  const float vy = fallingVy();
  const bool carrying = isPickUp_State();
  const bool inView = PlayerInsideCamViewArea();
  if (rb && (x != 0.0f || y != 0.0f) && !WallInFront() && inView) {
    SetVelocity(kb::Vec3(-x * walkSpeed, vy, -y * ZSpeed));
    setPlayerState(carrying ? UNITSTATE::PK_PICKED_WAKING : UNITSTATE::WALK);
  } else {
    SetVelocity(kb::Vec3(0.0f, vy, 0.0f));
    const UNITSTATE rest = carrying ? UNITSTATE::PK_PICKED_IDLE : UNITSTATE::IDLE;
    if (state() != rest) setPlayerState(rest);
  }
  // Out of view, depth input moves the fighter along its horizontal offset from the camera,
  // replacing the velocity set above. An offset of 6 in z with y at 0.5 gives 3 units/s.
  if (!inView && y != 0.0f) {
    kb::Vec3 delta(0.0f);
    if (kb::Camera* cam = GameLinks::mainCamera(world()))
      delta = transform().position() - cam->transform().position();
    SetVelocity(kb::Vec3(delta.x * y, vy, delta.z * y));
  }
  // The facing changes even when the walk was refused. The view check looks ahead of the facing,
  // so turning back from the edge lets a following event walk away from it.
  if (x != 0.0f) currentDirection = -x > 0.0f ? DIRECTION::Left : DIRECTION::Right;
  // This is the speed the body has now; the velocity set above is still pending.
  if (UnitAnimator* a = animator.get())
    a->SetAnimatorFloat("MovementSpeed", rb ? glm::length(rb->velocity()) : 0.0f);
  LookToDir(currentDirection);
}

void PlayerMovement::MoveAirborne() {
  const float x = inputDirection.x, y = inputDirection.y;
  const float vy = fallingVy();
  if (!WallInFront() && PlayerInsideCamViewArea()) {
    DIRECTION d = currentDirection;
    // Input is rounded to a whole direction: -0.8 becomes 1, while 0.4 becomes 0 and gives no
    // sideways push either.
    if (x != 0.0f) d = static_cast<DIRECTION>(static_cast<int>(roundHalfEven(-x)));
    LookToDir(d);
    const float k = std::clamp(roundHalfEven(-x), -1.0f, 1.0f);
    const float vx0 = rb ? rb->velocity().x : 0.0f;
    // With both air values at 3 and a 0.02 s step, full input adds 0.18 to the body's speed, up to
    // 3 either way.
    const float vx = std::clamp(vx0 + AirMaxSpeed * k * world().clock().physicsStep() * AirAcceleration,
                                -AirMaxSpeed, AirMaxSpeed);
    // A velocity still pending is left alone, or steering would wipe out the take-off speed before
    // the body received it.
    if (!updateVelocity) SetVelocity(kb::Vec3(vx, vy, AllowDepthJumping ? -y * ZSpeed : 0.0f));
  } else if (!updateVelocity) {
    SetVelocity(kb::Vec3(0.0f, vy, 0.0f));
  }
}

// One call turns by one frame's share: 15 rad/s over 0.01 s is about 8.6 degrees. currentDirection
// changes at once, before the turn is complete.
void PlayerMovement::LookToDir(DIRECTION dir) {
  if (!isFacingDirection(dir)) return;
  const float s = isGrounded ? rotationSpeed : jumpRotationSpeed;
  const kb::Quat target = fighterFacingRotation(dir, transform().rotation());
  transform().rotateTowards(target, s * world().clock().frameTime() * kb::kRadToDeg);
  currentDirection = dir;
}

void PlayerMovement::SetDirection(DIRECTION dir) {
  currentDirection = dir;
  LookToDir(dir);
}

void PlayerMovement::setPlayerState(UNITSTATE s) {
  if (UnitState* us = playerState.get())
    us->currentState = s;
  else
    kb::logError("no playerState found on this gameObject");
}

// There is one slot, so the last call before the physics step wins.
void PlayerMovement::SetVelocity(kb::Vec3 velocity) {
  fixedVelocity = velocity;
  updateVelocity = true;
}

// A stopped DoJump cannot lower jumpInProgress, and leaving it raised would hold input in the
// airborne branch.
void PlayerMovement::CancelJump() {
  jumpInProgress = false;
  stopAllRoutines();
}

void PlayerMovement::Death() {
  isDead = true;
  SetVelocity(kb::Vec3(0.0f));
}

void PlayerMovement::InputEventAction(INPUTACTION action) {
  if (!inMovementState() || action != INPUTACTION::JUMP || isDead) return;
  if (state() != UNITSTATE::JUMPING && IsGrounded() && !isPickUp_State()) {
    // A jump pressed during the landing recovery replaces the routine still waiting there.
    stopAllRoutines();
    startRoutine(DoJump());
  }
}

kb::Routine PlayerMovement::DoJump() {
  jumpInProgress = true;
  setPlayerState(UNITSTATE::JUMPING);
  if (UnitAnimator* a = animator.get()) {
    a->SetAnimatorBool("JumpInProgress", true);
    a->SetAnimatorTrigger("JumpUp");
    a->ShowDustEffectJump();
  }
  if (!jumpUpVoice.empty()) GameLinks::PlaySFXAtPosition(jumpUpVoice, transform().position());
  co_await kb::nextPhysicsStep();

  // Take-off speed is renewed until a physics step finds the fighter off the ground; a single push
  // might leave the probe still touching, and the wait below would end at once.
  while (isGrounded) {
    SetVelocity(kb::Vec3(0.0f, JumpForce, 0.0f));
    co_await kb::nextPhysicsStep();
  }
  while (!isGrounded) co_await kb::nextPhysicsStep();

  setPlayerState(UNITSTATE::LAND);
  SetVelocity(kb::Vec3(0.0f));
  if (UnitAnimator* a = animator.get()) {
    a->SetAnimatorFloat("MovementSpeed", 0.0f);
    a->SetAnimatorBool("JumpInProgress", false);
    a->SetAnimatorBool("JumpKickActive", false);
    a->ShowDustEffectLand();
  }
  GameLinks::PlaySFXAtPosition("FootStep", transform().position());
  if (!jumpLandVoice.empty()) GameLinks::PlaySFXAtPosition(jumpLandVoice, transform().position());
  // Lowered before the recovery wait, so input during it reaches MoveGrounded, which ignores it in
  // LAND.
  jumpInProgress = false;

  if (state() == UNITSTATE::LAND) {
    co_await kb::seconds(landRecoveryTime);
    // A blow during the recovery owns the state now; ending it here would cut its reaction short.
    if (state() == UNITSTATE::LAND)
      setPlayerState(isPickUp_State() ? UNITSTATE::PK_PICKED_IDLE : UNITSTATE::IDLE);
  }
}
