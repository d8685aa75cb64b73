// EnemyActions: being lifted, carried and thrown. The fighter's lift arrives as a hit; the enemy then
// hangs from the fighter's carrying bone with its body out of the simulation until the fighter lets go,
// and the landing routine (run by the fighter) brings it down, pulls it back near the fighter and
// stands it up. A thrown enemy knocks over the enemies it flies into.

#include <algorithm>

#include "combat/Carrier.h"
#include "combat/HealthSystem.h"
#include "combat/UnitAnimator.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyActions.h"
#include "enemies/EnemyServices.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RigidBody.h"

namespace {

/// Where the enemy's root sits on the bone, measured from its reference point.
constexpr kb::Vec3 kCarryOffset{0.0f, 0.62f, 0.0f};
/// The reference point when the template names none.
constexpr kb::Vec3 kDefaultPickupPoint{0.0f, 1.0f, 0.0f};
/// Health a landing costs.
constexpr int kLandingDamage = 12;
/// Physics steps a released body may rest without falling before it counts as landed anyway (a drop
/// from a low hand straight onto the ground never gets a falling velocity).
constexpr int kRestingSteps = 6;

void setShadowActive(kb::SceneObject& root, bool active) {
  if (kb::SceneObject* shadow = root.findChild("BlobShadow")) shadow->setActive(active);
}

}  // namespace

void EnemyActions::BePickedUp() {
  if (!inState(PickableState)) return;
  kb::SceneObject* fighter = target.get();
  Carrier* carrier = fighter ? findCarrier(*fighter) : nullptr;
  kb::SceneObject* bone = carrier ? carrier->carryBone() : nullptr;
  if (!bone) {
    kb::logError("ENEMY: '{}' was lifted by a unit without a carrying bone; the lift is refused",
                 object().path());
    return;
  }
  cancelScheduled();
  stopAllRoutines();
  m_thrownLanding = false;
  stopBridgeRoutines();
  Move(kb::Vec3(0.0f), 0.0f);
  enemyState = UNITSTATE::PK_BePICKUP;
  animTrigger("PickedUp");

  transform().setParent(&bone->transform(), false);
  const kb::SceneObject* ref = pickupPos.get();
  transform().setLocalPosition(kCarryOffset - (ref ? ref->transform().localPosition() : kDefaultPickupPoint));
  transform().setLocalRotation(kb::identityQuat());

  if (kb::CapsuleCollider* c = capsule.get()) c->setEnabled(false);
  // Lifted from the ground: the lying body must not follow the hand as a kinematic block either.
  if (kb::BoxCollider* box = lyingBody.get()) box->setEnabled(false);
  if (kb::RigidBody* body = rb.get()) body->isKinematic = true;
  if (auto* health = getComponent<HealthSystem>()) health->invulnerable = true;
  setShadowActive(object(), false);
}

bool EnemyActions::isCarried() const {
  const kb::Transform* parent = transform().parent();
  if (!parent) return false;
  // Carried means under a carrier's bone (not merely placed under some group object of the scene).
  for (const kb::Transform* t = parent; t; t = t->parent())
    if (findCarrier(t->object())) return true;
  return false;
}

void EnemyActions::DetachFromCarrier() {
  if (!isCarried()) return;
  transform().setParent(nullptr, true);
  if (kb::RigidBody* body = rb.get()) {
    body->isKinematic = false;
    body->setVelocity(kb::Vec3(0.0f));
  }
  if (auto* health = getComponent<HealthSystem>()) health->invulnerable = false;
  setShadowActive(object(), true);
  if (kb::CapsuleCollider* c = capsule.get()) c->setEnabled(true);
}

void EnemyActions::ThrownCry() {
  if (enemyState != UNITSTATE::PK_BePICKUP) return;
  kb::logInfo("he throwed me!");
  EnemyServices::playSFX(toString(SFX_Ahh));
}

kb::Routine EnemyActions::SoundAhh() {
  co_await kb::seconds(0.2f);
  EnemyServices::playSFX(toString(SFX_Ahh), transform().position());
}

void EnemyActions::Throw_Me_Push(float) {
  kb::logInfo("Throwed {}", object().name());
  isThrowMe_Push = true;
  m_pushedThisThrow.clear();
}

void EnemyActions::Throw_Me_Push_OnUpdate() {
  if (!isThrowMe_Push) return;
  // Still in the hand (the mark is set just before the release): nothing flies yet.
  if (isCarried()) return;
  if (IsGrounded()) {
    isThrowMe_Push = false;
    m_pushedThisThrow.clear();
    return;
  }
  kb::logInfo("Throw Me Push OnUpdate");
  const std::uint32_t myLayerMask = kb::PhysicsLayers::bit(world().layers().indexOf("Enemy"));
  kb::logInfo("myLayerMask = {}", myLayerMask);
  // Copied first: knocking an enemy down touches the physics, whose query results the span points into.
  std::vector<kb::Ref<kb::SceneObject>> found;
  for (kb::Collider* c : kb::Physics::overlapBox(transform().position(), kb::Vec3(0.5f), kb::identityQuat(),
                                                 myLayerMask, kb::QueryTriggers::Ignore))
    found.emplace_back(&c->object());
  for (kb::Ref<kb::SceneObject>& ref : found) {
    kb::SceneObject* o = ref.get();
    if (!o || o == &object()) continue;
    kb::logInfo("throwMe hit -> {}", o->name());
    auto* other = o->getComponent<EnemyAI>();
    if (!other || other->isDead) continue;
    if (std::any_of(m_pushedThisThrow.begin(), m_pushedThisThrow.end(),
                    [o](const kb::Ref<kb::SceneObject>& s) { return s == o; }))
      continue;
    m_pushedThisThrow.emplace_back(o);
    // Only a unit that could take a blow falls: not one carried, lying, already falling or dying.
    if (!other->inState(other->HitableStates) || other->enemyState == UNITSTATE::KNOCKDOWNGROUNDED) continue;
    other->cancelScheduled();
    other->stopAllRoutines();
    other->stopBridgeRoutines();
    other->Move(kb::Vec3(0.0f), 0.0f);
    // The ordinary knockdown, which launches the enemy itself: the throw's own landing routine waits for
    // a falling body and would hold a standing enemy in the air state for ever.
    other->startRoutine(other->KnockDownSequence(kb::Ref<kb::SceneObject>(&object())));
  }
}

kb::Routine EnemyActions::KnockDownSequence_An(kb::Ref<kb::SceneObject> inflictor) {
  const float P = transform().position().z;
  kb::logInfo("KnockDownSequence_An");
  m_thrownLanding = true;
  enemyState = UNITSTATE::KNOCKDOWN;
  co_await kb::nextPhysicsStep();

  int d = 1;
  if (kb::SceneObject* i = inflictor.get())
    d = i->transform().position().x > transform().position().x ? 1 : -1;
  currentDirection = static_cast<DIRECTION>(d);
  bridgeDirection();
  TurnToDir(currentDirection);
  animTrigger("KnockDown_Up");

  // A drop from a low hand straight onto the ground never gets a falling velocity; a throw onto another
  // body, a prop or a barrier comes to rest there: either way the fall ends where the body rests.
  int resting = 0, still = 0;
  while (rb && rb->velocity().y >= 0.0f) {
    resting = IsGrounded() ? resting + 1 : 0;
    landed(still);
    if (resting >= kRestingSteps || still >= kRestingSteps) break;
    co_await kb::nextPhysicsStep();
  }
  animTrigger("KnockDown_Down");
  still = 0;
  while (!landed(still)) co_await kb::nextPhysicsStep();

  Check_Teleport_OnGround(3.6f, P);
  animTrigger("KnockDown_End");
  EnemyServices::playSFX("Drop", transform().position());
  animFloat("MovementSpeed", 0.0f);
  if (animator) animator->ShowDustEffectLand();
  // Killed in flight (a kill box is a destruction and ends this routine; this is any other death):
  // a dead enemy stays where it fell and never gets up.
  if (isDead) {
    m_thrownLanding = false;
    co_return;
  }
  enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
  Move(kb::Vec3(0.0f), 0.0f);
  if (auto* health = getComponent<HealthSystem>()) health->SubstractHealth(kLandingDamage);
  kb::logInfo("Enemy be Throwed _HitGround");
  EnemyServices::camShake(0.3f);
  if (animator) animator->ShowDustEffectLand();
  // The landing killed it: its death has played; standing up again would undo it.
  if (isDead) {
    m_thrownLanding = false;
    co_return;
  }

  co_await SlideOutAndLie();
  m_thrownLanding = false;
  if (isDead || enemyState != UNITSTATE::KNOCKDOWNGROUNDED) co_return;  // a ground hit took over
  enemyState = UNITSTATE::STANDUP;
  animTrigger("StandUp");
  schedule<&EnemyActions::Ready>(standUpTime);
}

void EnemyActions::Check_Teleport_OnGround(float disMax, float posZ) {
  kb::SceneObject* t = target.get();
  if (t && distance > disMax) {
    const kb::Vec3 tp = t->transform().position();
    kb::Vec3 away = transform().position() - tp;
    const float l = glm::length(away);
    if (l > 1e-6f) {
      const kb::Vec3 newPos = tp + away / l * disMax;
      transform().setPosition(newPos);
      kb::logInfo("Check_Teleport_OnGround, newPos = ({}, {}, {})", newPos.x, newPos.y, newPos.z);
    }
  }
  const kb::Vec3 p = transform().position();
  if (p.z != posZ) transform().setPosition(kb::Vec3(p.x, p.y, posZ));
}
