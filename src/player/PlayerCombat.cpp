/*
 * Runs the player's side of a fight: combat events are checked against the fighter's state and
 * turned into moves, each described by a DamageObject. doAttack starts a move and usually books
 * Ready, which performs a queued combo step or returns the fighter to IDLE. CheckForHit strikes
 * what stands in the attack box of the current move, while a jump kick does this in its own
 * routine. These steps share the last-attack slot, attackNum and the two continue flags, so a
 * change to one of them affects the others.
 */
#include "player/PlayerCombat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/CamShake.h"
#include "combat/AttackQuery.h"
#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "combat/HitCheckTrace.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RigidBody.h"
#include "player/ActionButton.h"
#include "player/InputManager.h"
#include "player/PlayerLinks.h"
#include "player/PlayerMovement.h"

KB_DEFINE_COMPONENT(PlayerCombat, "PlayerCombat")

void PlayerCombat::describe(kb::TypeBuilder<PlayerCombat>& t) {
  t.field("weaponBone", &PlayerCombat::weaponBone)
      .field("animator", &PlayerCombat::animator)
      .field("playerState", &PlayerCombat::playerState)
      .field("rb", &PlayerCombat::rb)
      .field("hitZRange", &PlayerCombat::hitZRange)
      .field("attackNum", &PlayerCombat::attackNum)
      .field("PunchCombo", &PlayerCombat::PunchCombo)
      .field("KickCombo", &PlayerCombat::KickCombo)
      .field("JumpKickData", &PlayerCombat::JumpKickData)
      .field("GroundPunchData", &PlayerCombat::GroundPunchData)
      .field("GroundKickData", &PlayerCombat::GroundKickData)
      .field("PK_Picking", &PlayerCombat::PK_Picking)
      .field("PK_Throw", &PlayerCombat::PK_Throw)
      .field("blockAttacksFromBehind", &PlayerCombat::blockAttacksFromBehind)
      .field("comboContinueOnHit", &PlayerCombat::comboContinueOnHit)
      .field("resetComboChainOnChangeCombo", &PlayerCombat::resetComboChainOnChangeCombo)
      .field("invulnerableDuringJump", &PlayerCombat::invulnerableDuringJump)
      .field("canTurnWhileDefending", &PlayerCombat::canTurnWhileDefending)
      .field("hitRecoveryTime", &PlayerCombat::hitRecoveryTime)
      .field("hitThreshold", &PlayerCombat::hitThreshold)
      .field("hitKnockBackForce", &PlayerCombat::hitKnockBackForce)
      .field("GroundAttackDistance", &PlayerCombat::GroundAttackDistance)
      .field("knockdownHitCount", &PlayerCombat::knockdownHitCount)
      .field("KnockdownTimeout", &PlayerCombat::KnockdownTimeout)
      .field("KnockdownUpForce", &PlayerCombat::KnockdownUpForce)
      .field("KnockbackForce", &PlayerCombat::KnockbackForce)
      .field("KnockdownStandUpTime", &PlayerCombat::KnockdownStandUpTime)
      .field("ThrowForceScale", &PlayerCombat::ThrowForceScale)
      .field("knockdownVoiceSFX", &PlayerCombat::knockdownVoiceSFX)
      .field("hitVoiceSFX", &PlayerCombat::hitVoiceSFX)
      .field("DeathVoiceSFX", &PlayerCombat::DeathVoiceSFX)
      .field("defenceHitSFX", &PlayerCombat::defenceHitSFX)
      .field("currentDirection", &PlayerCombat::currentDirection)
      .field("itemInRange", &PlayerCombat::itemInRange)
      .field("defendDirection", &PlayerCombat::defendDirection)
      .field("continuePunchCombo", &PlayerCombat::continuePunchCombo)
      .field("continueKickCombo", &PlayerCombat::continueKickCombo)
      .field("lastAttackTime", &PlayerCombat::lastAttackTime)
      .field("targetHit", &PlayerCombat::targetHit)
      .field("hitKnockDownCount", &PlayerCombat::hitKnockDownCount)
      .field("hitKnockDownResetTime", &PlayerCombat::hitKnockDownResetTime)
      .field("LastHitTime", &PlayerCombat::LastHitTime)
      .field("isDead", &PlayerCombat::isDead)
      .field("EnemyLayer", &PlayerCombat::EnemyLayer)
      .field("DestroyableObjectLayer", &PlayerCombat::DestroyableObjectLayer)
      .field("EnvironmentLayer", &PlayerCombat::EnvironmentLayer)
      .field("HitLayerMask", &PlayerCombat::HitLayerMask)
      .field("isGrounded", &PlayerCombat::isGrounded)
      .field("fixedVelocity", &PlayerCombat::fixedVelocity)
      .field("updateVelocity", &PlayerCombat::updateVelocity)
      .field("lastAttackInput", &PlayerCombat::lastAttackInput)
      .field("lastAttackDirection", &PlayerCombat::lastAttackDirection)
      .field("isItem_inRange", &PlayerCombat::isItem_inRange)
      .field("isEnemyDown_inRange", &PlayerCombat::isEnemyDown_inRange);
  t.op("Ready", &PlayerCombat::Ready)
      .op("CheckForHit", &PlayerCombat::CheckForHit)
      .op("Death", &PlayerCombat::Death)
      .op("ItemInRange", &PlayerCombat::ItemInRange)
      .op("ItemOutOfRange", &PlayerCombat::ItemOutOfRange)
      .op("interactWithItem", &PlayerCombat::interactWithItem)
      .op("pickupItem", &PlayerCombat::pickupItem)
      .op("useCurrentWeapon", &PlayerCombat::useCurrentWeapon)
      .op("Check4PickUp", &PlayerCombat::Check4PickUp)
      .op("Check4Throw", &PlayerCombat::Check4Throw)
      .op("Release_Enemy_Throw", &PlayerCombat::Release_Enemy_Throw)
      .op("TurnToDir", &PlayerCombat::TurnToDir)
      .op("UpdateHitCounter", &PlayerCombat::UpdateHitCounter)
      .op("Call_BtnPickUp_Show_in_UIManager", &PlayerCombat::Call_BtnPickUp_Show_in_UIManager);
}

// [SECTION] Records

DamageObject* PlayerCombat::record(Slot slot, int index) const {
  // The cast lets const lastAttack use this lookup and still hand out a writable record.
  auto* self = const_cast<PlayerCombat*>(this);
  auto at = [index](std::vector<DamageObject>& v) -> DamageObject* {
    // An index outside the chain gives nullptr: with three entries 0 to 2 are valid, -1 and 3 are
    // not, and an empty chain has no valid index.
    return index >= 0 && index < static_cast<int>(v.size()) ? &v[static_cast<std::size_t>(index)] : nullptr;
  };
  switch (slot) {
    case Slot::None:
      return nullptr;
    case Slot::Punch:
      return at(self->PunchCombo);
    case Slot::Kick:
      return at(self->KickCombo);
    case Slot::JumpKick:
      return &self->JumpKickData;
    case Slot::GroundPunch:
      return &self->GroundPunchData;
    case Slot::GroundKick:
      return &self->GroundKickData;
    case Slot::Lift:
      return &self->PK_Picking;
    case Slot::Throw:
      return &self->PK_Throw;
    case Slot::Weapon:
      // Looked up at each call, so once the weapon is gone the last attack reads as nullptr.
      return self->currentWeapon ? &self->currentWeapon->damageObject : nullptr;
  }
  return nullptr;
}

DamageObject* PlayerCombat::lastAttack() const { return record(m_lastSlot, m_lastIndex); }

// The last move is remembered by where its record lives, so replacing a chain never leaves it dangling.
void PlayerCombat::setLastAttack(const DamageObject& d) {
  // Compares addresses, not contents: a copy of a record with equal values is not found and ends
  // in the error branch below.
  auto find = [&d](const std::vector<DamageObject>& v) -> int {
    for (std::size_t i = 0; i < v.size(); ++i)
      if (&v[i] == &d) return static_cast<int>(i);
    return -1;
  };
  m_lastIndex = 0;
  if (int i = find(PunchCombo); i >= 0)
    m_lastSlot = Slot::Punch, m_lastIndex = i;
  else if (int k = find(KickCombo); k >= 0)
    m_lastSlot = Slot::Kick, m_lastIndex = k;
  else if (&d == &JumpKickData)
    m_lastSlot = Slot::JumpKick;
  else if (&d == &GroundPunchData)
    m_lastSlot = Slot::GroundPunch;
  else if (&d == &GroundKickData)
    m_lastSlot = Slot::GroundKick;
  else if (&d == &PK_Picking)
    m_lastSlot = Slot::Lift;
  else if (&d == &PK_Throw)
    m_lastSlot = Slot::Throw;
  else if (currentWeapon && &d == &currentWeapon->damageObject)
    m_lastSlot = Slot::Weapon;
  else {
    // With Slot::None lastAttack returns nullptr, so CheckForHit strikes nothing for this move and
    // the next chain step starts at entry 0.
    kb::logError("PlayerCombat: a move record that is not one of '{}''s own was refused", object().name());
    m_lastSlot = Slot::None;
  }
}

// [SECTION] Helpers

UNITSTATE PlayerCombat::state() const {
  const UnitState* s = playerState.get();
  // Without a state component the fighter always reads as IDLE, and setState does nothing.
  return s ? s->currentState : UNITSTATE::IDLE;
}

void PlayerCombat::setState(UNITSTATE s) {
  if (UnitState* us = playerState.get()) us->currentState = s;
}

bool PlayerCombat::inList(const std::vector<UNITSTATE>& list) const { return isStateIn(list, state()); }

void PlayerCombat::playAtHead(const std::string& sfx) {
  GameLinks::PlaySFXAtPosition(sfx, transform().position() + kb::Vec3(0, 1, 0));
}

void PlayerCombat::SetVelocity(kb::Vec3 velocity) {
  // Only stored here; onPhysicsStep hands it to the body. Of two calls before that step, the later
  // one wins.
  fixedVelocity = velocity;
  updateVelocity = true;
}

bool PlayerCombat::traceUnit(kb::TraceUnit& out) const {
  out.position = transform().position();
  out.facing = static_cast<int>(currentDirection);
  if (const auto* h = getComponent<HealthSystem>()) out.health = h->CurrentHp;
  out.status.emplace_back("state", stateName(state()));
  return true;
}

kb::Transform* PlayerCombat::weaponBoneTransform() const {
  kb::SceneObject* b = weaponBone.get();
  return b ? &b->transform() : nullptr;
}

// [SECTION] Lifecycle

void PlayerCombat::onCreate() { instance = this; }

void PlayerCombat::onDestroy() {
  // When a new fighter is created before the old one is destroyed, instance already names the new
  // one and must stay.
  if (instance.get() == this) instance.reset();
}

void PlayerCombat::onEnable() {
  InputManager::onCombatInputEvent.subscribe(this, &PlayerCombat::CombatInputEvent);
  InputManager::onInputEvent.subscribe(this, &PlayerCombat::MovementInputEvent);
}

void PlayerCombat::onDisable() {
  // Both events are static and outlive the scene, so each subscription made in onEnable has to be
  // dropped here.
  InputManager::onCombatInputEvent.unsubscribe(this, &PlayerCombat::CombatInputEvent);
  InputManager::onInputEvent.unsubscribe(this, &PlayerCombat::MovementInputEvent);
}

void PlayerCombat::onFirstFrame() {
  animator = object().getComponentInChildren<UnitAnimator>();
  playerState = getComponent<UnitState>();
  rb = getComponent<kb::RigidBody>();
  inputManager = world().findComponent<InputManager>();

  kb::LayerTable& layers = world().layers();
  EnemyLayer = layers.indexOf("Enemy");
  DestroyableObjectLayer = layers.indexOf("DestroyableObject");
  EnvironmentLayer = layers.indexOf("Environment");
  // Attack queries use this mask, so objects on other layers are not found by a blow, even
  // damagable ones.
  HitLayerMask = kb::PhysicsLayers::bit(EnemyLayer) | kb::PhysicsLayers::bit(DestroyableObjectLayer);

  const std::string& n = object().name();
  if (!animator) kb::logError("No player animator found inside " + n);
  if (!playerState) kb::logError("No playerState component found on " + n);
  if (!rb) kb::logError("No rigidbody component found on " + n);

  // Appended to the list as it stands, so running this a second time would enter both states
  // twice.
  if (!invulnerableDuringJump) {
    HitableStates.push_back(UNITSTATE::JUMPING);
    HitableStates.push_back(UNITSTATE::JUMPKICK);
  }

  // In a pickup game the game manager's numbers replace three authored knockdown values, so
  // editing those fields has no effect there.
  if (auto gm = PlayerLinks::readGameManager(); gm && gm->isPickupGame) {
    knockdownHitCount = gm->KnockDown_Hit_Player;
    KnockdownUpForce = gm->KnockDown_UP_Player;
    KnockbackForce = gm->KnockDown_Force_Player;
  }
  scaleWeaponBone();
  ActionButton::reset();
}

void PlayerCombat::onFrame() {
  // The ground flag is copied from the animator's parameter; without an animator it keeps its last
  // value.
  if (UnitAnimator* a = animator.get())
    if (kb::Animator* anim = a->animator.get()) isGrounded = anim->getBool("isGrounded");
  // Called with the flag up or down: a released control is what brings the fighter back to IDLE.
  // Any state in DefendStates is therefore overwritten each frame with DEFEND or IDLE.
  if (!isDead && isGrounded && inList(DefendStates)) Defend(InputManager::isDefendKeyDown());
  if (IsGround_Dead() && !isDead) {
    kb::logInfo("Player touch ground and dead");
    if (auto* h = getComponent<HealthSystem>()) h->SubstractHealth(1000);
  }
}

void PlayerCombat::onPhysicsStep() {
  // Each stored velocity is applied once. Left set, the flag would force the same velocity on
  // every step and override gravity and collisions.
  if (updateVelocity) {
    if (kb::RigidBody* body = rb.get()) body->setVelocity(fixedVelocity);
    updateVelocity = false;
  }
  Call_BtnPickUp_Show_in_UIManager();
}

// Root motion shifts the animator's object, not the fighter, so its offset is moved over to the
// fighter's own transform. The sign follows the facing: an offset of 0.2 on x moves the fighter by
// -0.2 when the direction's number is 1, and by 0.2 when it is -1.
void PlayerCombat::onLateFrame() {
  UnitAnimator* a = animator.get();
  if (!a) return;
  kb::Animator* anim = a->animator.get();
  if (!anim || !anim->applyRootMotion) return;
  kb::Transform& child = a->transform();
  const kb::Vec3 o = child.localPosition();
  if (o == kb::Vec3(0.0f)) return;
  // Zeroed each time, or the same offset would be added to the fighter again on the next frame.
  child.setLocalPosition(kb::Vec3(0.0f));
  transform().translate(o * -static_cast<float>(currentDirection));
}

// [SECTION] Input

void PlayerCombat::MovementInputEvent(kb::Vec2 inputVector) {
  // Only the sign of x counts: -0.3 gives Left, 0.3 gives Right. At 0 the old facing stays, so
  // stopping or walking straight up or down does not turn the fighter.
  if (inputVector.x != 0.0f) currentDirection = -inputVector.x > 0.0f ? DIRECTION::Left : DIRECTION::Right;
}

bool PlayerCombat::onGroundForAttacks() const {
  // The ground flag follows the body, which leaves the ground a few physics steps after the jump
  // starts: a kick in between would be a ground kick that stops the take-off.
  const PlayerMovement* movement = getComponent<PlayerMovement>();
  return isGrounded && !(movement && movement->jumpInProgress);
}

// The tests run in order of priority and the first that fits uses up the press: throw, item,
// weapon, ground punch, then the chains and the lift. Reordering them changes which move a shared
// button performs.
void PlayerCombat::CombatInputEvent(INPUTACTION action) {
  // A dead fighter's body must not move again.
  if (isDead) return;
  // Reactions, knockdowns and lifts own the fighter until they end; while carrying, the only thing
  // it can do is throw (not during the lift itself, which has not caught the enemy yet).
  if (!inList(AttackStates) || inList(PickUpStates)) {
    // By default one key raises PK_PICKUP and then PK_THROW in the same press. Without the
    // PK_PICKUP test, the second event could throw during the lift that the first one began.
    if (action == INPUTACTION::PK_THROW && inList(PickUpStates) && state() != UNITSTATE::PK_PICKUP)
      startThrow();
    return;
  }
  const bool grounded = onGroundForAttacks();
  // The action button picks up an item only when no lying enemy claims it for the lift.
  if (action == INPUTACTION::PK_PICKUP && !isEnemyDown_inRange && itemInRange && grounded) {
    pickUpOfferedItem();
    return;
  }
  // A held weapon replaces the punch chain.
  if (action == INPUTACTION::PUNCH && grounded && currentWeapon) {
    useCurrentWeapon();
    return;
  }
  // A lying enemy ahead can only be hit by a ground attack (ordinary blows pass over it).
  if (action == INPUTACTION::PUNCH && state() != UNITSTATE::PUNCH && NearbyEnemyDown() && grounded) {
    // The press is used up even when no ground punch is authored; falling through would start a
    // standing punch that passes over the enemy.
    if (!GroundPunchData.animTrigger.empty())
      doAttack(GroundPunchData, UNITSTATE::GROUNDPUNCH, INPUTACTION::PUNCH);
    return;
  }
  // Switching between punches and kicks may start the chain over (authored choice).
  if (resetComboChainOnChangeCombo && action != lastAttackInput) attackNum = -1;

  const UNITSTATE s = state();
  if (action == INPUTACTION::PUNCH) {
    // On the ground: start or continue the chain; a press during a punch is queued for its end, so
    // mashing cannot cut a blow short. In the air a punch is the jump kick.
    if (s != UNITSTATE::PUNCH && s != UNITSTATE::KICK && grounded) {
      punchChainStep();
    } else if (s == UNITSTATE::PUNCH && !continuePunchCombo && grounded &&
               attackNum < static_cast<int>(PunchCombo.size()) - 1) {
      // Holds a single press, which Ready turns into the next blow. In a chain of three, entries 0
      // and 1 can queue one and entry 2 cannot. Clearing the other flag leaves one continuation at
      // most, as Ready looks at punches first.
      continuePunchCombo = true;
      continueKickCombo = false;
    } else if (!grounded) {
      jumpKick();
    }
  } else if (action == INPUTACTION::KICK) {
    // The same for kicks; the jump kick comes first and the ground kick before the chain.
    if (!grounded) {
      jumpKick();
    } else if (s != UNITSTATE::KICK && NearbyEnemyDown()) {
      if (!GroundKickData.animTrigger.empty())
        doAttack(GroundKickData, UNITSTATE::GROUNDKICK, INPUTACTION::KICK);
    } else if (s != UNITSTATE::KICK && s != UNITSTATE::PUNCH) {
      // A kick pressed during a grounded punch fits neither this branch nor the next and is
      // dropped, so the chains do not cut each other short.
      kickChainStep();
    } else if (s == UNITSTATE::KICK && !continueKickCombo &&
               attackNum < static_cast<int>(KickCombo.size()) - 1) {
      continueKickCombo = true;
      continuePunchCombo = false;
    }
  } else if (action == INPUTACTION::PK_PICKUP && isEnemyDown_inRange && grounded) {
    // The action button with a lying enemy in reach lifts it.
    startLift();
  }
  // Jump, defend and the rest belong to the movement and the block, not to the attack rules.
}

// Continues the chain if the press comes within the last move's duration plus its reset time, else
// starts over. A blow at 10.0 with duration 0.4 and reset time 0.3 can be followed up until just
// before 10.7: entry 0 leads to 1, while a press at 10.8 performs entry 0. After the final entry
// the chain also restarts. An attackNum of -1, set on a change of button, leads to 0 either way.
void PlayerCombat::punchChainStep() {
  const DamageObject* last = lastAttack();
  const float now = static_cast<float>(world().clock().gameTime());
  if (last && now < lastAttackTime + last->duration + last->comboResetTime && !continuePunchCombo &&
      attackNum < static_cast<int>(PunchCombo.size()) - 1)
    attackNum += 1;
  else
    attackNum = 0;
  // With an empty chain attackNum is 0 and the lookup gives nullptr, so no punch starts.
  DamageObject* d = record(Slot::Punch, attackNum);
  if (d && !d->animTrigger.empty()) doAttack(*d, UNITSTATE::PUNCH, INPUTACTION::PUNCH);
}

void PlayerCombat::kickChainStep() {
  const DamageObject* last = lastAttack();
  const float now = static_cast<float>(world().clock().gameTime());
  // The last move may be a punch, and attackNum is shared by both chains: a kick in time after
  // punch 0 performs kick 1, unless resetComboChainOnChangeCombo has set the counter back.
  if (last && now < lastAttackTime + last->duration + last->comboResetTime && !continueKickCombo &&
      attackNum < static_cast<int>(KickCombo.size()) - 1)
    attackNum += 1;
  else
    attackNum = 0;
  // An empty kick chain has no entry 0: nothing to perform.
  if (DamageObject* d = record(Slot::Kick, attackNum)) doAttack(*d, UNITSTATE::KICK, INPUTACTION::KICK);
}

void PlayerCombat::jumpKick() {
  if (JumpKickData.animTrigger.empty()) return;
  // Recorded as KICK even when the punch button started it. It has to run before the routine
  // starts, because the routine lasts only as long as the JUMPKICK state set here.
  doAttack(JumpKickData, UNITSTATE::JUMPKICK, INPUTACTION::KICK);
  startRoutine(JumpKickRoutine());
}

// [SECTION] Moves

void PlayerCombat::doAttack(DamageObject& d, UNITSTATE s, INPUTACTION inputAction) {
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger(d.animTrigger);
  setState(s);
  setLastAttack(d);
  d.inflictor = &object();
  lastAttackTime = static_cast<float>(world().clock().gameTime());
  lastAttackInput = inputAction;
  // Kept for CheckForHit, because movement input can change currentDirection while the blow is
  // still under way.
  lastAttackDirection = currentDirection;
  // The combo number is -1 for moves outside the two chains, where attackNum still holds the step
  // of an earlier move.
  if (kb::Trace& trace = world().trace(); trace.enabled())
    trace.event("move", {{"unit", trace.label(&object())},
                         {"trigger", d.animTrigger},
                         {"combo", m_lastSlot == Slot::Punch || m_lastSlot == Slot::Kick ? attackNum : -1},
                         {"input", inputActionName(inputAction)}});
  TurnToDir(currentDirection);
  SetVelocity(kb::Vec3(0.0f));
  // Jump kicks and pick-up states are not ended by the clock: Ready would set IDLE in mid-air or
  // with an enemy still held.
  if (s != UNITSTATE::JUMPKICK && !isStateIn(PickUpStates, s)) schedule<&PlayerCombat::Ready>(d.duration);
}

void PlayerCombat::Ready() {
  // A miss drops the queued press and closes the time window: counted from 0, a window of 0.7
  // seconds is long over at game time 50.
  if (comboContinueOnHit && !targetHit) {
    lastAttackTime = 0.0f;
    continuePunchCombo = false;
    continueKickCombo = false;
  }
  // A continuation whose entry cannot be performed ends the move like no continuation at all.
  if (continuePunchCombo) {
    // Cleared before the next blow starts, or its own Ready would go on without a new press.
    continuePunchCombo = continueKickCombo = false;
    // In a chain of three, 1 leads to 2 and 2 leads back to 0. A chain replaced by a shorter one
    // during the move also restarts at 0.
    attackNum = attackNum < static_cast<int>(PunchCombo.size()) - 1 ? attackNum + 1 : 0;
    DamageObject* d = record(Slot::Punch, attackNum);
    if (d && !d->animTrigger.empty()) {
      doAttack(*d, UNITSTATE::PUNCH, INPUTACTION::PUNCH);
      // doAttack has set the new state and booked the next Ready; going on would overwrite that
      // state with IDLE.
      return;
    }
  } else if (continueKickCombo) {
    continuePunchCombo = continueKickCombo = false;
    attackNum = attackNum < static_cast<int>(KickCombo.size()) - 1 ? attackNum + 1 : 0;
    DamageObject* d = record(Slot::Kick, attackNum);
    if (d && !d->animTrigger.empty()) {
      doAttack(*d, UNITSTATE::KICK, INPUTACTION::KICK);
      return;
    }
  }
  // Set whatever the state is by now, so code that ends a move early has to cancel the pending
  // Ready.
  setState(UNITSTATE::IDLE);
}

void PlayerCombat::CheckForHit() {
  kb::logInfo("Player Checkforhit");
  DamageObject* d = lastAttack();
  // The jump kick's blows are the jump-kick routine's, once per object and jump; its clip's hit
  // event would strike them a second time.
  if (!d || state() == UNITSTATE::JUMPKICK) return;
  // Only the lift clip's grab lifts: a hit event still due from the blow before the lift would hand
  // the lying enemy the lift move and hang it on the hand of a fighter that never took it.
  if (lastAttackInput == INPUTACTION::PK_PICKUP || lastAttackInput == INPUTACTION::PK_THROW) return;
  const AttackBox box =
      makeAttackBox(transform().position(), static_cast<float>(lastAttackDirection), *d, hitZRange);
  std::vector<kb::Ref<kb::SceneObject>> found;
  queryAttackBox(box, HitLayerMask, found);
  HitCheckTrace check(world(), object(), *d);
  for (auto& ref : found) {
    kb::SceneObject* o = ref.get();
    // Tested at its turn, since the strikes made earlier in this loop can change the scene.
    if (!o) continue;
    if (IDamagable<DamageObject>* target = findDamagable(*o)) {
      check.strike(*o, *target, *d);
      targetHit = true;
    }
  }
  if (found.empty()) targetHit = false;
  // Placed after the loop so that one swing through three targets counts as one hit for the
  // weapon, not three.
  if (lastAttackInput == INPUTACTION::WEAPONATTACK && targetHit) weaponHitSomething();
}

kb::Routine PlayerCombat::JumpKickRoutine() {
  if (UnitAnimator* a = animator.get()) a->SetAnimatorBool("JumpKickActive", true);
  // Local to the routine, so each jump kick starts with nobody struck and can hit the same enemy
  // again.
  std::vector<kb::Ref<kb::SceneObject>> struck, found;
  co_await kb::seconds(0.1f);
  // Anything that changes the state, whether a landing or a blow taken, ends the strikes at the
  // next check.
  while (state() == UNITSTATE::JUMPKICK) {
    if (DamageObject* d = lastAttack()) {
      // Uses the present direction, unlike CheckForHit, so the box follows a fighter that turns in
      // the air.
      const AttackBox box =
          makeAttackBox(transform().position(), static_cast<float>(currentDirection), *d, hitZRange);
      queryAttackBox(box, HitLayerMask, found);
      for (auto& ref : found) {
        if (!ref) continue;
        kb::SceneObject& o = *ref;
        if (std::any_of(struck.begin(), struck.end(),
                        [&o](const kb::Ref<kb::SceneObject>& s) { return s == &o; }))
          continue;
        // Noted before the damagable test, so an object is handled once whether or not it can be
        // hurt. An enemy that stays in the box for 20 frames takes one blow and causes one camera
        // shake.
        struck.emplace_back(&o);
        if (IDamagable<DamageObject>* target = findDamagable(o)) {
          HitCheckTrace(world(), object(), *d).strike(o, *target, *d);
          if (CamShake* shake = GameLinks::onMainCamera<CamShake>(world())) shake->Shake(0.1f);
        }
      }
    }
    co_await kb::nextFrame();
  }
}

// [SECTION] Block and turning

void PlayerCombat::Defend(bool defend) {
  if (UnitAnimator* a = animator.get()) a->SetAnimatorBool("Defend", defend);
  if (defend) {
    DIRECTION dir = currentDirection;
    if (!canTurnWhileDefending) {
      // The facing is read back from the body, which undoes any change that movement input made to
      // currentDirection during the block.
      float yaw = std::round(kb::toEulerDegrees(transform().rotation()).y);
      // fmod keeps the sign, hence the correction below: -120 becomes 240 and counts as Left,
      // while -90 becomes 270 and counts as Right.
      yaw = std::fmod(yaw, 360.0f);
      if (yaw < 0.0f) yaw += 360.0f;
      dir = (yaw >= 180.0f && yaw <= 256.0f) ? DIRECTION::Left : DIRECTION::Right;
      currentDirection = dir;
    }
    TurnToDir(dir);
    SetVelocity(kb::Vec3(0.0f));
    setState(UNITSTATE::DEFEND);
  } else {
    setState(UNITSTATE::IDLE);
  }
}

void PlayerCombat::TurnToDir(DIRECTION dir) {
  if (!isFacingDirection(dir)) return;
  transform().setRotation(fighterFacingRotation(dir, transform().rotation()));
}

bool PlayerCombat::isFacingTarget(const kb::SceneObject* g) const {
  if (!g) return false;
  // Only the x positions are compared, so a target's height and depth play no part.
  return ::isFacingTarget(transform().position().x, currentDirection, g->transform().position().x);
}

// The nearest enemy in front decides alone. With a GroundAttackDistance of 1.5, a standing enemy
// at 0.8 and a lying one at 1.2 give false, so the press becomes an ordinary blow at the standing
// one.
bool PlayerCombat::NearbyEnemyDown() const {
  const kb::Vec3 p = transform().position();
  kb::SceneObject* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  // The manager's snapshot as last rebuilt: enemies rebuild it as they register, die and get tactics.
  for (const kb::Ref<kb::SceneObject>& ref : EnemyManager::activeEnemies) {
    kb::SceneObject* e = ref.get();
    if (!e || e->isDestroyed() || !isFacingTarget(e)) continue;
    const float dist = glm::length(e->transform().position() - p);
    // Both comparisons are strict: an enemy exactly at GroundAttackDistance is out of reach, and
    // of two equally near the earlier in the list is kept.
    if (dist < GroundAttackDistance && dist < best) best = dist, nearest = e;
  }
  const EnemyAI* ai = nearest ? nearest->getComponent<EnemyAI>() : nullptr;
  return ai && ai->enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
}
