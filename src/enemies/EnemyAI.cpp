#include "enemies/EnemyAI.h"

#include <cmath>

#include "combat/HealthSystem.h"
#include "combat/UnitAnimator.h"
#include "enemies/EnemyManager.h"
#include "enemies/EnemyServices.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"

KB_DEFINE_COMPONENT(EnemyAI, "EnemyAI")

void EnemyAI::describe(kb::TypeBuilder<EnemyAI>& t) {
  t.field("enableAI", &EnemyAI::enableAI)
      .field("ActiveAIStates", &EnemyAI::ActiveAIStates)
      .field("myName", &EnemyAI::myName);
  t.op("SetZSpread", &EnemyAI::SetZSpread)
      .op("Death", &EnemyAI::Death)
      .op("SetEnemyTactic", &EnemyAI::SetEnemyTactic);
}

EnemyAI::EnemyAI() { ActiveAIStates = {UNITSTATE::IDLE, UNITSTATE::WALK}; }

// [SECTION] Set-up

void EnemyAI::onFirstFrame() {
  EnemyManager::registerEnemy(object());
  // For now this is a place in the list: 2 when three enemies are listed. The delayed SetZSpread
  // turns it into an offset, counting those registered meanwhile.
  ZSpread = static_cast<float>(EnemyManager::enemyList.size()) - 1.0f;
  schedule<&EnemyAI::SetZSpread>(0.1f);
  if (randomizeValues) SetRandomValues();
  OnStart();
  Init_Parameter_An();
}

void EnemyAI::Init_Parameter_An() {
  if (auto tuning = EnemyServices::pickupGameTuning()) {
    knockdownHitCount = tuning->hitCount;
    KnockdownUpForce = tuning->upForce;
    KnockbackForce = tuning->force;
  }
}

void EnemyAI::SetZSpread() {
  // Centres the places around 0 and spaces them one capsule width apart. With three enemies,
  // radius 0.5 and multiplier 1, places 0, 1 and 2 become -1, 0 and 1. The result replaces the
  // place it was computed from. Without a capsule the offset is 0.
  float n = static_cast<float>(EnemyManager::enemyList.size());
  float r = 0.0f;
  if (capsule) {
    kb::Vec3 s = capsule->object().transform().lossyScale();
    r = capsule->radius * std::max(std::fabs(s.x), std::fabs(s.z));
  }
  ZSpread = zSpreadMultiplier * ((ZSpread - (n - 1.0f) * 0.5f) * 2.0f * r);
  if (ZSpread > attackRangeDistance) ZSpread = attackRangeDistance - 0.1f;
}

// [SECTION] Decision step

void EnemyAI::onFrame() {
  if (!target) target = world().findWithTag("Player");
  if (!target || !enableAI) {
    // Only a walking or standing enemy is stopped here. Every other state ends by itself (an attack or a
    // reaction by its scheduled Ready, a knockdown or a throw's landing by its routine); idling it here
    // would stand a knocked-down or thrown enemy up in mid-air, held there with no velocity, or make a
    // carried one hittable on the fighter's hand.
    if (inState(ActiveAIStates) && !m_thrownLanding) Ready();
    return;
  }
  range = GetDistanceToTarget();
  Fix_Pickup_RunOut_Die();
  if (!isDead && enableAI) {
    if (inState(ActiveAIStates) && targetSpotted)
      AI();
    else if (glm::length(distanceToTarget) < sightDistance)
      targetSpotted = true;
  }
  if (!isDead && IsGround_Dead())
    if (auto* health = getComponent<HealthSystem>()) health->SubstractHealth(1000);
}

RANGE EnemyAI::GetDistanceToTarget() {
  kb::SceneObject* t = target.get();
  if (!t) return RANGE::FARRANGE;
  distanceToTarget = t->transform().position() - transform().position();
  distance = glm::length(distanceToTarget);
  float dx = std::fabs(distanceToTarget.x), dz = std::fabs(distanceToTarget.z);
  // The attack range also needs the target within half of hitZRange in depth: with hitZRange 2, a
  // dz of 0.9 qualifies and 1.2 is only close range.
  if (dx <= attackRangeDistance) return dz < hitZRange * 0.5f ? RANGE::ATTACKRANGE : RANGE::CLOSERANGE;
  if (dx < midRangeDistance) return RANGE::CLOSERANGE;
  if (dx <= closeRangeDistance) return RANGE::FARRANGE;
  if (distance < farRangeDistance) return RANGE::MIDRANGE;
  return RANGE::FARRANGE;
}

void EnemyAI::Fix_Pickup_RunOut_Die() {
  // Catches a body that is still falling very far from its target.
  if (distance >= 3000.0f && rb && rb->velocity().y < 0.0f) Death();
}

void EnemyAI::AI() {
  LookAtTarget(target.get());
  if (range == RANGE::ATTACKRANGE && !cliffSpotted) {
    // Between two attacks the enemy stays in range and idles through Ready().
    if (gameTime() - lastAttackTime > attackInterval)
      ATTACK();
    else
      Ready();
    return;
  }
  const bool inBand = range == RANGE::ATTACKRANGE;  // only with a cliff ahead
  switch (enemyTactic) {
    case ENEMYTACTIC::ENGAGE:
      // In attack range with a cliff ahead, this tactic neither attacks nor walks.
      if (!inBand) WalkTo(attackRangeDistance, 0.0f);
      break;
    case ENEMYTACTIC::KEEPCLOSEDISTANCE:
      WalkTo(closeRangeDistance, inBand ? 0.0f : RangeMarging);
      break;
    case ENEMYTACTIC::KEEPMEDIUMDISTANCE:
      WalkTo(midRangeDistance, RangeMarging);
      break;
    case ENEMYTACTIC::KEEPFARDISTANCE:
      WalkTo(farRangeDistance, RangeMarging);
      break;
    case ENEMYTACTIC::STANDSTILL:
      Ready();
      break;
  }
}

// [SECTION] Physics and late frame

void EnemyAI::onPhysicsStep() {
  syncBodyShape();
  applyPendingVelocity();
  Throw_Me_Push_OnUpdate();
}

void EnemyAI::onLateFrame() { foldBackRootMotion(); }

// [SECTION] Trace

bool EnemyAI::traceUnit(kb::TraceUnit& out) const {
  out.position = transform().position();
  out.facing = static_cast<int>(currentDirection);
  if (const auto* h = getComponent<HealthSystem>()) out.health = h->CurrentHp;
  // The hit-check trace searches for the key "state", so it must keep this name.
  out.status = {{"state", stateName(enemyState)},
                {"tactic", tacticName(enemyTactic)},
                {"range", rangeName(range)},
                {"ai", enableAI ? "on" : "off"}};
  return true;
}

// [SECTION] Death

void EnemyAI::Death() {
  // The health system repeats "Death" on every blow at 0 points; the first one counts.
  if (isDead) return;
  // Dying in the fighter's hands: the body falls from the hand instead of hanging there dead.
  DetachFromCarrier();
  // Old routines and scheduled calls go first; stopping them any later would also end the
  // GroundHit routine started below.
  stopAllRoutines();
  cancelScheduled();
  isDead = true;
  enableAI = false;
  animBool("isDead", true);
  Move(kb::Vec3(0.0f), 0.0f);
  EnemyManager::RemoveEnemyFromList(&object());
  object().setLayer(world().layers().indexOf("Default"));
  // An enemy already lying down gets the ground hit instead of the "Death" trigger. The state must
  // be read here, before it is set to DEATH below.
  if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED)
    startRoutine(GroundHit());
  else
    animTrigger("Death");
  EnemyServices::playSFX(toString(SFX_Deadth), transform().position());
  // Waits 2 s and blinks for 2 s, so this routine removes the unit about 4 game seconds after
  // death.
  if (animator) startRoutineOn(animator->object(), animator->FlickerOut(2.0f));
  enemyState = UNITSTATE::DEATH;
  world().trace().publish("enemyDeath", object().name());
  if (kb::Trace& trace = world().trace(); trace.enabled())
    trace.event("death", {{"unit", trace.label(&object())}});
  DestroyUnit();
}
