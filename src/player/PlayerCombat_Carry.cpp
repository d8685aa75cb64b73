// PlayerCombat: lifting, carrying and throwing an enemy that lies in reach. The lift and the throw are
// moves whose clips end them: the lift clip's Check4PickUp grabs, the throw clip's Check4Throw lets go.
// The enemy's side (hanging from the hand bone, its flight and landing) is EnemyActions_Carried.cpp.

#include "combat/AttackQuery.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyActions.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "player/ActionButton.h"
#include "player/PlayerCombat.h"

namespace {

/// The grab takes enemies on this layer index only (the authored layer table holds "Enemy" there).
constexpr int kLiftableLayer = 8;
/// Push of the throw (drops caused by a blow or by death push 1).
constexpr float kThrowPush = 20.0f;
/// Seconds past a lift's or throw's record duration after which a clip that never raised its event
/// counts as stalled.
constexpr float kStalledMoveMargin = 1.0f;

/// The first rigid body under `bone` (its own children first, depth-first), or nullptr.
kb::RigidBody* firstBodyUnder(const kb::Transform& bone) {
  for (kb::Transform* child : bone.children()) {
    if (auto* body = child->object().getComponent<kb::RigidBody>()) return body;
    if (kb::RigidBody* deeper = firstBodyUnder(*child)) return deeper;
  }
  return nullptr;
}

}  // namespace

kb::SceneObject* PlayerCombat::carryBone() const { return weaponBone.get(); }

kb::SceneObject* PlayerCombat::carriedEnemy() const {
  const kb::SceneObject* bone = weaponBone.get();
  kb::RigidBody* body = bone ? firstBodyUnder(bone->transform()) : nullptr;
  return body ? &body->object() : nullptr;
}

void PlayerCombat::showActionButton(int status) { ActionButton::btnPickUp_Show(world(), status); }

void PlayerCombat::clearLiftOutcome() {
  // An outcome the animator has not used yet (a throw pressed on the very frame after the grab takes
  // the any-state way to the throw clip first) would end the next lift clip before its grab event.
  if (UnitAnimator* a = animator.get())
    if (kb::Animator* anim = a->animator.get()) {
      anim->resetTrigger("PK_Pickup_Success");
      anim->resetTrigger("PK_Pickup_Fail");
    }
}

void PlayerCombat::cancelPendingMoveEnd() {
  // A blow's end still due (a lift pressed while a punch or kick plays) would stand the fighter up in
  // the middle of the lift or the carry, or start the blow's queued continuation there.
  cancelScheduled<&PlayerCombat::Ready>();
  continuePunchCombo = continueKickCombo = false;
}

void PlayerCombat::startLift() {
  cancelPendingMoveEnd();
  if (currentWeapon) startRoutine(destroyCurrentWeapon(0.1f));
  clearLiftOutcome();
  doAttack(PK_Picking, UNITSTATE::PK_PICKUP, INPUTACTION::PK_PICKUP);
  m_liftStarted = static_cast<float>(world().clock().gameTime());
}

void PlayerCombat::startThrow() {
  cancelPendingMoveEnd();
  clearLiftOutcome();
  doAttack(PK_Throw, UNITSTATE::PK_THROW, INPUTACTION::PK_THROW);
  m_throwStarted = static_cast<float>(world().clock().gameTime());
}

void PlayerCombat::endStalledLiftOrThrow() {
  // The clips end these moves; one whose event never came (no animator, a clip without the event, the
  // animator taken elsewhere) must not hold the fighter for ever.
  const float now = static_cast<float>(world().clock().gameTime());
  if (state() == UNITSTATE::PK_PICKUP && now > m_liftStarted + PK_Picking.duration + kStalledMoveMargin) {
    kb::logWarning("PlayerCombat: the lift clip never grabbed; the lift fails");
    Check4PickUpFailed();
  } else if (state() == UNITSTATE::PK_THROW &&
             now > m_throwStarted + PK_Throw.duration + kStalledMoveMargin) {
    kb::logWarning("PlayerCombat: the throw clip never let go; the enemy is thrown now");
    Check4Throw();
  }
}

void PlayerCombat::Check4PickUp() {
  // Only the lift clip grabs: a stray event after a blow or a death must not lift anything.
  if (isDead || state() != UNITSTATE::PK_PICKUP) return;
  setState(UNITSTATE::PK_PICKUP);

  // Weapon models in the hand go: the hand holds the enemy now.
  if (kb::SceneObject* bone = weaponBone.get()) {
    std::vector<kb::SceneObject*> models;
    for (kb::Transform* child : bone->transform().children())
      if (!child->object().getComponent<kb::RigidBody>()) models.push_back(&child->object());
    if (!bone->transform().children().empty()) currentWeapon.reset();
    for (kb::SceneObject* m : models) world().destroy(*m);
  }

  DamageObject* d = lastAttack();
  kb::SceneObject* lifted = nullptr;
  if (d) {
    const AttackBox box =
        makeAttackBox(transform().position(), static_cast<float>(currentDirection), *d, hitZRange);
    std::vector<kb::Ref<kb::SceneObject>> found;
    queryAttackBox(box, HitLayerMask, found);
    for (kb::Ref<kb::SceneObject>& ref : found) {
      kb::SceneObject* o = ref.get();
      if (!o) continue;
      IDamagable<DamageObject>* target = findDamagable(*o);
      auto* enemy = o->getComponent<EnemyActions>();
      if (!target || o->layer() != kLiftableLayer || !enemy || !enemy->inState(enemy->PickableState))
        continue;
      target->Hit(*d);
      kb::logInfo("Check4Pickup damagableObject : {}", o->layer());
      // The enemy attaches itself; one that could not (it fights someone else) is no lift.
      if (carriedEnemy() == o) lifted = o;
      break;
    }
  }
  if (!lifted) {
    Check4PickUpFailed();
    return;
  }
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("PK_Pickup_Success");
  setState(UNITSTATE::PK_PICKED_IDLE);
  showActionButton(ActionButton::kThrow);
  world().trace().publish("lifted", lifted->name());
}

void PlayerCombat::Check4PickUpFailed() {
  kb::logInfo("PK_Pickup_Fail");
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("PK_Pickup_Fail");
  setState(UNITSTATE::IDLE);
}

void PlayerCombat::Check4Throw() {
  kb::SceneObject* carried = carriedEnemy();
  if (!carried) return;
  kb::logInfo("PlayerCombat Check4Throw");
  setState(UNITSTATE::IDLE);
  if (auto* enemy = carried->getComponent<EnemyActions>()) {
    enemy->startRoutine(enemy->SoundAhh());
    enemy->Throw_Me_Push(kThrowPush);
  }
  world().trace().publish("thrown", carried->name());
  Release_Enemy_Throw(kThrowPush);
  showActionButton(ActionButton::kNothing);
}

void PlayerCombat::Release_Enemy_Throw(float _forcePush) {
  kb::SceneObject* carried = carriedEnemy();
  if (!carried) return;
  kb::logInfo("Release Enemy Throw , forpush = {}", _forcePush);
  const UnitAnimator* a = animator.get();
  const kb::Vec3 forward = a ? a->transform().forward() : transform().forward();
  const kb::Vec3 sum = forward + kb::kUp;
  const kb::Vec3 dir = glm::length(sum) > 1e-6f ? glm::normalize(sum) : kb::Vec3(0.0f);

  auto* enemy = carried->getComponent<EnemyActions>();
  if (enemy) {
    enemy->DetachFromCarrier();
  } else {
    // Not an enemy (nothing else is lifted, but the hand may hold any body): it just falls.
    carried->transform().setParent(nullptr, true);
    if (auto* body = carried->getComponent<kb::RigidBody>()) body->isKinematic = false;
  }
  if (auto* body = carried->getComponent<kb::RigidBody>(); body && dir * _forcePush != kb::Vec3(0.0f))
    body->addForce(dir * _forcePush * ThrowForceScale);
  // The landing runs on the enemy's own behaviour, so the fighter's death (which stops the fighter's
  // routines) never leaves an enemy hanging in its fall; the enemy's own death ends it.
  if (enemy) enemy->startRoutine(enemy->KnockDownSequence_An(kb::Ref<kb::SceneObject>(&object())));
  if (ActionButton::isBtnThrow_Showed) showActionButton(ActionButton::kNothing);
}

void PlayerCombat::Call_BtnPickUp_Show_in_UIManager() {
  endStalledLiftOrThrow();
  // A carried enemy can vanish from the hand (destroyed, or dead and fallen off): the fighter stops
  // carrying nothing.
  if (inList(PickUpStates) && state() != UNITSTATE::PK_PICKUP && !carriedEnemy()) {
    kb::logInfo("PlayerCombat: the carried enemy is gone; the fighter stands empty-handed");
    if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("Idle");
    setState(UNITSTATE::IDLE);
    showActionButton(ActionButton::kNothing);
  }
  // An enemy on the hand of a fighter that left the carrying states (whatever ended them) is dropped:
  // it lands and gets up instead of hanging there for the rest of the level.
  if (!inList(PickUpStates) && carriedEnemy()) {
    kb::logWarning("PlayerCombat: an enemy was left on the hand outside the carrying states; it is dropped");
    Release_Enemy_Throw(0.0f);
  }
  if (inList(AttackStates)) isEnemyDown_inRange = NearbyEnemyDown();
  if (isEnemyDown_inRange || isItem_inRange) {
    if (!ActionButton::isBtnThrow_Showed && !ActionButton::isBtnPickup_Showed)
      showActionButton(ActionButton::kPickUp);
  } else if (!ActionButton::isBtnThrow_Showed) {
    showActionButton(ActionButton::kNothing);
  }
}
