// PlayerCombat: blows taken, the knockdown, death, and the ground probes.

#include <algorithm>

#include "camera/CamShake.h"
#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerCombat.h"
#include "player/PlayerLinks.h"
#include "player/PlayerMovement.h"

// A blow is dropped until hitThreshold seconds have passed since LastHitTime, outside
// HitableStates, or during PK_PICKUP. Otherwise it ends in one of four ways, tested in this order:
// blocked, health emptied, flinch, knockdown.
void PlayerCombat::Hit(DamageObject& d) {
  const float now = static_cast<float>(world().clock().gameTime());
  if (now < LastHitTime + hitThreshold || !inList(HitableStates) || state() == UNITSTATE::PK_PICKUP) return;
  // Pending calls go first: a Ready left from an earlier flinch or weapon use would cut this
  // blow's reaction short.
  cancelScheduled();
  if (CamShake* shake = GameLinks::onMainCamera<CamShake>(world())) shake->DoShake(0.1f);

  if (inList(PickUpStates)) {
    kb::logInfo("Player_Hit (DamageObject) _ pickupState");
    Release_Enemy_Throw(1.0f);
    setState(UNITSTATE::IDLE);
  }

  kb::SceneObject* inflictor = d.inflictor.get();
  if (state() == UNITSTATE::DEFEND && !d.DefenceOverride &&
      (isFacingTarget(inflictor) || blockAttacksFromBehind)) {
    Defend(d);
    return;
  }

  UnitAnimator* a = animator.get();
  if (a) a->SetAnimatorBool("Defend", false);
  // Counted before LastHitTime is stamped here; the other way round, the gap since the previous
  // blow would read as zero and the count would not restart.
  UpdateHitCounter();
  LastHitTime = now;
  if (a) a->ShowHitEffect();

  if (auto* health = getComponent<HealthSystem>()) {
    health->SubstractHealth(d.damage);
    if (health->CurrentHp == 0) return;
  }

  // With knockdownHitCount at 3, the first two blows of a run flinch and the third knocks down. A
  // blow taken in the air, or one marked knockDown, fells the fighter at any count.
  if (hitKnockDownCount < knockdownHitCount && IsGrounded() && !d.knockDown) {
    if (a) a->SetAnimatorTrigger(world().random().range(1, 3) == 1 ? "Hit1" : "Hit2");
    SetVelocity(kb::Vec3(0.0f));
    setState(UNITSTATE::HIT);
    if (a) a->AddForce(isFacingTarget(inflictor) ? -1.5f : 1.5f);
    playAtHead(d.hitSFX);
    playAtHead(hitVoiceSFX);
    schedule<&PlayerCombat::Ready>(hitRecoveryTime);
  } else {
    hitKnockDownCount = 0;
    if (m_knockdown) stopRoutine(m_knockdown);
    m_knockdown = startRoutine(KnockDownSequence(d.inflictor));
    playAtHead(d.hitSFX);
    playAtHead(knockdownVoiceSFX);
  }
}

// A blocked blow leaves LastHitTime and the count alone, and Hit returns before any health is
// taken, so blocking neither opens the hitThreshold pause nor brings a knockdown nearer.
void PlayerCombat::Defend(DamageObject& d) {
  UnitAnimator* a = animator.get();
  if (a) a->ShowDefendEffect();
  playAtHead(defenceHitSFX);
  if (a) a->AddForce(isFacingTarget(d.inflictor.get()) ? -hitKnockBackForce : hitKnockBackForce);
}

// With a reset time of 2 s, blows at 10, 11.5 and 14 s after a quiet spell count 1, 2, 1: the last
// gap, 2.5 s, starts over.
void PlayerCombat::UpdateHitCounter() {
  const float now = static_cast<float>(world().clock().gameTime());
  hitKnockDownCount =
      now - LastHitTime < static_cast<float>(hitKnockDownResetTime) ? hitKnockDownCount + 1 : 1;
  LastHitTime = now;
}

kb::Routine PlayerCombat::KnockDownSequence(kb::Ref<kb::SceneObject> inflictor) {
  setState(UNITSTATE::KNOCKDOWN);
  if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
  co_await kb::nextPhysicsStep();

  const kb::SceneObject* from = inflictor.get();
  const DIRECTION d =
      from && from->transform().position().x > transform().position().x ? DIRECTION::Left : DIRECTION::Right;
  currentDirection = d;
  TurnToDir(d);
  // A jump routine still running would later write LAND and its own velocity over the knockdown.
  // Once stopped it cannot clear jumpInProgress itself, so that is done here.
  if (auto* movement = getComponent<PlayerMovement>()) {
    movement->jumpInProgress = false;
    movement->stopAllRoutines();
    // A walk velocity still pending from before the blow would be applied when the fighter stands up.
    movement->fixedVelocity = kb::Vec3(0.0f);
    movement->updateVelocity = false;
    movement->currentDirection = d;
    movement->LookToDir(d);
  }
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("KnockDown_Up");

  const float side = static_cast<float>(d);
  // The push repeats every physics step until the ground probe misses, and goes against the facing
  // just set. A fighter already in the air skips it.
  while (IsGrounded()) {
    SetVelocity(kb::Vec3(KnockbackForce * -side, KnockdownUpForce, 0.0f));
    co_await kb::nextPhysicsStep();
  }
  while (rb && rb->velocity().y >= 0.0f) co_await kb::nextPhysicsStep();
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("KnockDown_Down");
  while (!IsGrounded()) co_await kb::nextPhysicsStep();

  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("KnockDown_End");
  if (CamShake* shake = GameLinks::onMainCamera<CamShake>(world())) shake->Shake(0.3f);
  if (UnitAnimator* a = animator.get()) a->ShowDustEffectLand();
  GameLinks::PlaySFXAtPosition("Drop", transform().position());
  const kb::Vec3 v0 = rb ? rb->velocity() : kb::Vec3(0.0f);
  float t = 0.0f;
  const float g = kb::Physics::gravity().y * world().clock().physicsStep();
  // The slide lasts half a second, as t grows by 2 per second: a landing speed of 4 in x is down
  // to 2 after 0.25 s. The vertical part follows the body's own speed.
  while (t < 1.0f) {
    const float vy = rb ? rb->velocity().y : 0.0f;
    SetVelocity(kb::lerp(kb::Vec3(v0.x, vy + g, v0.z), kb::Vec3(0.0f, vy, 0.0f), t));
    t += world().clock().frameTime() * 2.0f;
    co_await kb::nextFrame();
  }

  SetVelocity(kb::Vec3(0.0f));
  co_await kb::seconds(KnockdownTimeout);
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("StandUp");
  setState(UNITSTATE::STANDUP);
  co_await kb::seconds(KnockdownStandUpTime);
  setState(UNITSTATE::IDLE);
  m_knockdown = 0;
}

void PlayerCombat::Death() {
  if (isDead) return;
  // Set before the game-over call, so a second Death arriving from within it returns at once.
  isDead = true;
  if (kb::Trace& trace = world().trace(); trace.enabled())
    trace.event("death", {{"unit", trace.label(&object())}});
  PlayerLinks::callGameOver();
  // The fighter's routines stop first: the dropped enemy's landing runs on them, and stopping it
  // would leave the enemy hanging in the air, never to stand up.
  stopAllRoutines();
  m_knockdown = 0;
  if (inList(PickUpStates)) {
    Release_Enemy_Throw(1.0f);
    kb::logInfo("Die when pickup");
  }
  if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
  cancelScheduled();
  SetVelocity(kb::Vec3(0.0f));
  playAtHead(DeathVoiceSFX);
  if (UnitAnimator* a = animator.get()) a->SetAnimatorBool("Death", true);
  EnemyManager::DisableAllEnemyAIs();
}

// A ray from the capsule centre: bounds 2 high give a length of 1.1, ending 0.1 below the feet.
// PlayerMovement::IsGrounded is a separate, wider overlap on CollisionLayer, so the two can
// disagree at a ledge.
bool PlayerCombat::IsGrounded() const {
  const auto* c = getComponent<kb::CapsuleCollider>();
  if (!c) return false;
  const kb::Bounds b = c->bounds();
  const float length = b.size().y * 0.5f + 0.1f;
  // The layer is looked up once on the first frame; a probe before then looks it up itself.
  const int environment = EnvironmentLayer >= 0 ? EnvironmentLayer : world().layers().indexOf("Environment");
  const uint32_t mask = kb::PhysicsLayers::bit(environment);
  return kb::Physics::raycast(transform().position() + c->centre, -kb::kUp, length, mask).has_value();
}

// With no game manager or no deadly layer set, nothing is probed. The capsule reaches one radius
// below the bounds: centre at 1, height 2 and radius 0.5 put its lowest point at -0.5.
bool PlayerCombat::IsGround_Dead() const {
  const auto gm = PlayerLinks::readGameManager();
  if (!gm || gm->DeadGround_Layer == 0) return false;
  const auto* c = getComponent<kb::CapsuleCollider>();
  if (!c) return false;
  const kb::Bounds b = c->bounds();
  const kb::Vec3 centre = b.centre();
  const kb::Vec3 low = centre - kb::Vec3(0.0f, b.size().y * 0.5f, 0.0f);
  return !kb::Physics::overlapCapsule(centre, low, c->radius, gm->DeadGround_Layer).empty();
}
