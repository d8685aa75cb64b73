// EnemyActions: the enemy's side of being hit (block, hit reaction, knockdown, ground hit). Being
// lifted and thrown is EnemyActions_Carried.cpp.

#include "combat/Carrier.h"
#include "combat/HealthSystem.h"
#include "combat/UnitAnimator.h"
#include "enemies/EnemyActions.h"
#include "enemies/EnemyManager.h"
#include "enemies/EnemyServices.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

void EnemyActions::Hit(DamageObject& d) {
  kb::SceneObject* t = target.get();
  if (!t) return;
  UNITSTATE fighterState = UNITSTATE::WALK;  // anything but the two special states
  if (auto* us = t->getComponent<UnitState>()) fighterState = us->currentState;
  // The record that struck decides, not only the fighter's state: a bullet or another enemy's blow
  // arriving while the fighter lifts, or once it stands idle again, is an ordinary hit.
  if (fighterState == UNITSTATE::PK_PICKUP) {
    const Carrier* carrier = findCarrier(*t);
    if (carrier && carrier->isLiftMove(d)) {
      BePickedUp();
      return;
    }
  }
  if (fighterState == UNITSTATE::IDLE && enemyState == UNITSTATE::PK_BePICKUP) {
    ThrownCry();
    return;
  }

  if (!inState(HitableStates)) return;
  if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED && !d.isGroundAttack) return;

  cancelScheduled();
  stopAllRoutines();
  m_thrownLanding = false;  // a blow ends a throw's landing (a ground hit on the lying enemy)
  stopBridgeRoutines();
  Move(kb::Vec3(0.0f), 0.0f);
  lastAttackTime = gameTime();

  if (!d.DefenceOverride && inState(defendableStates)) {
    int r = world().random().range(0, 100);
    if (defendChance > static_cast<float>(r)) {
      Defend();
      return;
    }
  }

  const kb::Vec3 me = transform().position();
  EnemyServices::playSFX(d.hitSFX, me);
  kb::SceneObject* inflictor = d.inflictor.get();
  // Without an inflictor the spark rises from the enemy's own feet.
  float sparkY = (inflictor ? inflictor->transform().position().y : me.y) + d.collHeight;
  ShowHitEffectAtPosition(kb::Vec3(me.x, sparkY, me.z));
  EnemyServices::camDoShake(0.1f);
  if (d.slowMotionEffect) EnemyServices::camSlowMotion(0.2f);

  if (auto* health = getComponent<HealthSystem>()) {
    health->SubstractHealth(d.damage);
    if (health->CurrentHp == 0) return;
  }

  if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED) {
    stopAllRoutines();
    enemyState = UNITSTATE::GROUNDHIT;
    startRoutine(GroundHit());
    return;
  }

  float ix = inflictor ? inflictor->transform().position().x : me.x;
  TurnToDir(ix > me.x ? DIRECTION::Left : DIRECTION::Right);
  ++_knockdownCount;
  if (_knockdownCount >= knockdownHitCount) {
    _knockdownCount = 0;
    startRoutine(KnockDownSequence(d.inflictor));
    return;
  }
  if (d.knockDown) {
    startRoutine(KnockDownSequence(d.inflictor));
    return;
  }

  animTrigger(world().random().range(1, 3) == 1 ? "Hit1" : "Hit2");
  enemyState = UNITSTATE::HIT;
  LookAtTarget(inflictor);
  if (animator) animator->AddForce(-KnockbackForce);
  if (enemyTactic != ENEMYTACTIC::ENGAGE) EnemyManager::setAgressive(&object());
  schedule<&EnemyActions::Ready>(hitRecoveryTime);
}

void EnemyActions::Defend() {
  enemyState = UNITSTATE::DEFEND;
  if (animator) animator->ShowDefendEffect();
  animTrigger("Defend");
  EnemyServices::playSFX("DefendHit");
  bridgeDirection();
}

void EnemyActions::ShowHitEffectAtPosition(kb::Vec3 pos) {
  // A missing template costs only the spark; the rest of the hit goes on.
  kb::SceneObject* proto = kb::Content::of(world()).loadTemplate("HitEffect");
  if (proto) world().clone(*proto, pos, kb::identityQuat());
}

kb::Routine EnemyActions::SlideOutAndLie() {
  // The horizontal velocity fades to zero over about half a second; gravity keeps acting.
  float t = 0.0f;
  // Sampled once, so the fade is linear: an x speed of 4 is 2 at t = 0.5. Scaling the current
  // velocity each step instead would compound the loss.
  const kb::Vec3 s = rb ? rb->velocity() : kb::Vec3(0.0f);
  while (t < 1.0f) {
    float u = std::clamp(t, 0.0f, 1.0f);
    float vy = rb ? rb->velocity().y : 0.0f;
    float g = kb::Physics::gravity().y * world().clock().physicsStep();
    SetVelocity(kb::Vec3(s.x * (1.0f - u), kb::lerp(vy + g, vy, u), s.z * (1.0f - u)));
    t += world().clock().physicsStep() * 2.0f;
    co_await kb::nextPhysicsStep();
  }

  Move(kb::Vec3(0.0f), 0.0f);
  // This is the time spent lying, in which a ground attack can still land and cut the routine off.
  co_await kb::seconds(KnockdownTimeout);
}

namespace {

/// Vertical speed below which a body counts as not moving up or down (m/s).
constexpr float kStillSpeed = 0.05f;
/// Physics steps without vertical motion after which a body comes to rest where it is.
constexpr int kStillSteps = 6;

}  // namespace

bool EnemyActions::landed(int& stillSteps) {
  const float vy = rb ? rb->velocity().y : 0.0f;
  stillSteps = std::fabs(vy) < kStillSpeed ? stillSteps + 1 : 0;
  // The ground test sees the street only: a body that came down on another body, a prop or a barrier
  // would otherwise wait there for ever in its fall.
  return IsGrounded() || stillSteps >= kStillSteps;
}

void EnemyActions::syncBodyShape() {
  kb::BoxCollider* box = lyingBody.get();
  if (!box) return;
  static const std::vector<UNITSTATE> kLying{UNITSTATE::KNOCKDOWNGROUNDED, UNITSTATE::GROUNDHIT,
                                             UNITSTATE::DEATH};
  const bool carried = enemyState == UNITSTATE::PK_BePICKUP || isCarried();
  const bool lying = !carried && inState(kLying);
  if (box->enabled() != lying) box->setEnabled(lying);
  // The lift turns the capsule off and the release on again; that is the carrier's business.
  if (kb::CapsuleCollider* c = capsule.get(); c && !carried && c->enabled() == lying) c->setEnabled(!lying);
}

kb::Routine EnemyActions::KnockDownSequence(kb::Ref<kb::SceneObject> inflictor) {
  enemyState = UNITSTATE::KNOCKDOWN;
  co_await kb::nextPhysicsStep();

  int d = 1;
  if (kb::SceneObject* i = inflictor.get())
    d = i->transform().position().x > transform().position().x ? 1 : -1;
  currentDirection = static_cast<DIRECTION>(d);
  bridgeDirection();
  TurnToDir(currentDirection);
  animTrigger("KnockDown_Up");

  while (IsGrounded()) {
    SetVelocity(kb::Vec3(-d * KnockbackForce, KnockdownUpForce, 0.0f));
    co_await kb::nextPhysicsStep();
  }
  // Not launched (it stood on something other than the street) or come to rest on something at the top
  // of its flight: it falls where it is.
  int still = 0;
  while (rb && rb->velocity().y >= 0.0f && !landed(still)) co_await kb::nextPhysicsStep();
  animTrigger("KnockDown_Down");
  still = 0;
  while (!landed(still)) co_await kb::nextPhysicsStep();

  animTrigger("KnockDown_End");
  EnemyServices::playSFX("Drop", transform().position());
  animFloat("MovementSpeed", 0.0f);
  if (animator) animator->ShowDustEffectLand();
  enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
  Move(kb::Vec3(0.0f), 0.0f);
  EnemyServices::camShake(0.3f);
  if (animator) animator->ShowDustEffectLand();

  co_await SlideOutAndLie();
  enemyState = UNITSTATE::STANDUP;
  animTrigger("StandUp");
  schedule<&EnemyActions::Ready>(standUpTime);
}

kb::Routine EnemyActions::GroundHit() {
  cancelScheduled();
  EnemyServices::playSFX("EnemyGroundPunchHit", transform().position());
  animTrigger("GroundHit");
  co_await kb::seconds(KnockdownTimeout);
  // Checked after the wait because the enemy may have died while lying there.
  if (!isDead) animTrigger("StandUp");
  schedule<&EnemyActions::Ready>(standUpTime);
}

// Only announces the death; the wave system listens to this event to take the enemy out of its
// wave.
void EnemyActions::DestroyUnit() { OnUnitDestroy.raise(&object()); }
