/*
 * Supplies the actions of an enemy, such as idling, walking and attacking, while EnemyAI decides
 * when to use them. Movement is a request: Move and SetVelocity store a velocity and a flag, and
 * applyPendingVelocity writes it to the body in the physics step. Move consults enemyState, so
 * methods set the state before calling it. An attack runs from ATTACK, which copies the chosen
 * entry into lastAttack, through the clip event that calls CheckForHit, to the scheduled Ready.
 * OnStart has to come before the first attack, since it builds the layer mask for the hit check.
 */
#include "enemies/EnemyActions.h"

#include <cmath>

#include "combat/AttackQuery.h"
#include "combat/HitCheckTrace.h"
#include "combat/UnitAnimator.h"
#include "enemies/EnemyManager.h"
#include "enemies/EnemyServices.h"
#include "platform/anim/Animator.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RigidBody.h"

KB_DEFINE_COMPONENT(EnemyActions, "EnemyActions")

void EnemyActions::describe(kb::TypeBuilder<EnemyActions>& t) {
  t.field("pickupPos", &EnemyActions::pickupPos)
      .field("target", &EnemyActions::target)
      .field("animator", &EnemyActions::animator)
      .field("GFX", &EnemyActions::GFX)
      .field("rb", &EnemyActions::rb)
      .field("capsule", &EnemyActions::capsule)
      .field("SFX_Ahh", &EnemyActions::SFX_Ahh)
      .field("SFX_Deadth", &EnemyActions::SFX_Deadth)
      .field("AttackList", &EnemyActions::AttackList)
      .field("PickRandomAttack", &EnemyActions::PickRandomAttack)
      .field("hitZRange", &EnemyActions::hitZRange)
      .field("defendChance", &EnemyActions::defendChance)
      .field("hitRecoveryTime", &EnemyActions::hitRecoveryTime)
      .field("standUpTime", &EnemyActions::standUpTime)
      .field("canDefendDuringAttack", &EnemyActions::canDefendDuringAttack)
      .field("AttackPlayerAirborne", &EnemyActions::AttackPlayerAirborne)
      .field("lastAttack", &EnemyActions::lastAttack)
      .field("AttackCounter", &EnemyActions::AttackCounter)
      .field("canHitEnemies", &EnemyActions::canHitEnemies)
      .field("canHitDestroyableObjects", &EnemyActions::canHitDestroyableObjects)
      .field("lastAttackTime", &EnemyActions::lastAttackTime)
      .field("pickARandomName", &EnemyActions::pickARandomName)
      .field("enemyNamesList", &EnemyActions::enemyNamesList)
      .field("enemyName", &EnemyActions::enemyName)
      .field("attackRangeDistance", &EnemyActions::attackRangeDistance)
      .field("closeRangeDistance", &EnemyActions::closeRangeDistance)
      .field("midRangeDistance", &EnemyActions::midRangeDistance)
      .field("farRangeDistance", &EnemyActions::farRangeDistance)
      .field("RangeMarging", &EnemyActions::RangeMarging)
      .field("walkSpeed", &EnemyActions::walkSpeed)
      .field("walkBackwardSpeed", &EnemyActions::walkBackwardSpeed)
      .field("sightDistance", &EnemyActions::sightDistance)
      .field("attackInterval", &EnemyActions::attackInterval)
      .field("rotationSpeed", &EnemyActions::rotationSpeed)
      .field("lookaheadDistance", &EnemyActions::lookaheadDistance)
      .field("ignoreCliffs", &EnemyActions::ignoreCliffs)
      .field("KnockdownTimeout", &EnemyActions::KnockdownTimeout)
      .field("KnockdownUpForce", &EnemyActions::KnockdownUpForce)
      .field("KnockbackForce", &EnemyActions::KnockbackForce)
      .field("knockdownHitCount", &EnemyActions::knockdownHitCount)
      .field("_knockdownCount", &EnemyActions::_knockdownCount)
      .field("HitLayerMask", &EnemyActions::HitLayerMask)
      .field("CollisionLayer", &EnemyActions::CollisionLayer)
      .field("randomizeValues", &EnemyActions::randomizeValues)
      .field("zSpreadMultiplier", &EnemyActions::zSpreadMultiplier)
      .field("range", &EnemyActions::range)
      .field("enemyTactic", &EnemyActions::enemyTactic)
      .field("enemyState", &EnemyActions::enemyState)
      .field("currentDirection", &EnemyActions::currentDirection)
      .field("targetSpotted", &EnemyActions::targetSpotted)
      .field("cliffSpotted", &EnemyActions::cliffSpotted)
      .field("wallspotted", &EnemyActions::wallspotted)
      .field("isGrounded", &EnemyActions::isGrounded)
      .field("isDead", &EnemyActions::isDead)
      .field("moveDirection", &EnemyActions::moveDirection)
      .field("distance", &EnemyActions::distance)
      .field("fixedVelocity", &EnemyActions::fixedVelocity)
      .field("updateVelocity", &EnemyActions::updateVelocity)
      .field("isThrowMe_Push", &EnemyActions::isThrowMe_Push)
      .field("NoMovementStates", &EnemyActions::NoMovementStates)
      .field("HitableStates", &EnemyActions::HitableStates)
      .field("PickableState", &EnemyActions::PickableState)
      .field("ZSpread", &EnemyActions::ZSpread)
      .field("distanceToTarget", &EnemyActions::distanceToTarget)
      .field("defendableStates", &EnemyActions::defendableStates)
      .field("lyingBody", &EnemyActions::lyingBody);
  // UnitAnimator invokes ReadyEvent and CheckForHit by these strings, so a rename here must be
  // matched there.
  t.op("Ready", &EnemyActions::Ready)
      .op("ReadyEvent", &EnemyActions::ReadyEvent)
      .op("CheckForHit", &EnemyActions::CheckForHit)
      .op("ATTACK", &EnemyActions::ATTACK)
      .op("Defend", &EnemyActions::Defend)
      .op("DestroyUnit", &EnemyActions::DestroyUnit)
      .op("Throw_Me_Push", &EnemyActions::Throw_Me_Push);
}

namespace {

/// The enemy controller's block state (entered by the trigger of the same name).
constexpr std::string_view kBlockState = "Defend";

/// Normalized, or zero for a zero vector.
kb::Vec3 normalizedOrZero(kb::Vec3 v) {
  float l = glm::length(v);
  // Without the threshold, an enemy standing exactly on its goal would divide by zero and send NaN
  // into the body's velocity.
  return l > 1e-6f ? v / l : kb::Vec3(0.0f);
}

}  // namespace

EnemyActions::EnemyActions() {
  using S = UNITSTATE;
  // In these states Move requests no velocity at all, not even gravity. WALK and KNOCKDOWN are
  // absent, so there Move carries the vertical speed on.
  NoMovementStates = {
      S::DEATH,   S::ATTACK,     S::DEFEND, S::GROUNDHIT, S::HIT, S::IDLE, S::KNOCKDOWNGROUNDED,
      S::STANDUP, S::PK_BePICKUP};
  HitableStates = {S::ATTACK, S::DEFEND,           S::HIT, S::IDLE, S::KICK, S::PUNCH, S::STANDUP,
                   S::WALK,   S::KNOCKDOWNGROUNDED};
  // A copy, so a state added to HitableStates later does not become pickable by itself.
  PickableState = HitableStates;
  defendableStates = {S::IDLE, S::WALK, S::DEFEND};
}

// [SECTION] Set-up

void EnemyActions::OnStart() {
  if (pickARandomName) enemyName = GetRandomName();
  if (!target) target = world().findWithTag("Player");
  EnemyManager::getActiveEnemies();
  // Appends on every call, so running OnStart twice would list ATTACK twice.
  if (canDefendDuringAttack) defendableStates.push_back(UNITSTATE::ATTACK);
  const kb::LayerTable& layers = world().layers();
  // Assigns rather than adds, so an authored mask is replaced by the Player bit before the two
  // flags extend it.
  HitLayerMask = kb::PhysicsLayers::bit(layers.indexOf("Player"));
  if (canHitEnemies) HitLayerMask |= kb::PhysicsLayers::bit(layers.indexOf("Enemy"));
  if (canHitDestroyableObjects) HitLayerMask |= kb::PhysicsLayers::bit(layers.indexOf("DestroyableObject"));
}

void EnemyActions::SetRandomValues() {
  kb::Random& r = world().random();
  // Scales the values in place, so a second call would scale them again. A walkSpeed of 2 ends up
  // between 1.6 and 2.4. EnemyAI runs Init_Parameter_An after this, which overwrites both knock
  // forces when tuning is available.
  walkSpeed *= r.range(0.8f, 1.2f);
  walkBackwardSpeed *= r.range(0.8f, 1.2f);
  attackInterval *= r.range(0.7f, 1.5f);
  KnockdownTimeout *= r.range(0.7f, 1.5f);
  KnockdownUpForce *= r.range(0.8f, 1.2f);
  KnockbackForce *= r.range(0.7f, 1.5f);
}

std::string EnemyActions::GetRandomName() {
  std::optional<std::string> text;
  if (!enemyNamesList.empty()) text = kb::Content::of(world()).loadText(enemyNamesList);
  if (!text) {
    kb::logInfo(
        "no list of names was found, please create 'EnemyNames.txt' that contains a list of enemy names and "
        "put "
        "it in the 'Resources' folder.");
    return "";
  }
  // Starting with one piece keeps back() and the random index below valid even for an empty text.
  std::vector<std::string> pieces(1);
  for (char c : *text) {
    // Both characters split, so a Windows line ending between two names leaves an empty piece
    // between them.
    if (c == '\n' || c == '\r')
      pieces.emplace_back();
    else
      pieces.back().push_back(c);
  }
  std::string name;
  // Draws again when it hits an empty piece, but at most 100 times, so a text of blank lines ends
  // in an empty name instead of an endless loop.
  for (int i = 0; i < 100 && name.empty(); ++i)
    name = pieces[static_cast<std::size_t>(world().random().range(0, static_cast<int>(pieces.size())))];
  return name;
}

// [SECTION] Idle and the pending velocity

void EnemyActions::Ready() {
  // A dead enemy stays dead: the idle call of a disabled AI and a ground hit's late Ready must not
  // stand it up again (it would take hits and die a second time).
  if (isDead) return;
  // Set before Move: IDLE is a no-movement state, so the request below becomes a full stop. Still
  // in WALK, it would keep the vertical speed.
  enemyState = UNITSTATE::IDLE;
  animTrigger("Idle");
  animFloat("MovementSpeed", 0.0f);
  Move(kb::Vec3(0.0f), 0.0f);
}

void EnemyActions::ReadyEvent() {
  // The end of an animation state: an attack's or a block's. A blow that interrupts the block starts
  // a reaction whose own end is scheduled (or run by the knockdown), and the block state it leaves
  // announces its end a frame later: that must not stand the enemy up in the middle of it.
  static const std::vector<UNITSTATE> kOwnEnd{UNITSTATE::HIT, UNITSTATE::KNOCKDOWN,
                                              UNITSTATE::KNOCKDOWNGROUNDED, UNITSTATE::GROUNDHIT,
                                              UNITSTATE::STANDUP};
  if (inState(kOwnEnd)) return;
  // A blow blocked while the enemy still blocks plays the block clip again from its start; the end
  // announced then is the earlier block's, and the new one runs on.
  if (enemyState == UNITSTATE::DEFEND && animatorStateIs(kBlockState)) return;
  Ready();
}

void EnemyActions::Move(kb::Vec3 vector, float speed) {
  if (inState(NoMovementStates)) {
    fixedVelocity = kb::Vec3(0.0f);
  } else {
    float vy = rb ? rb->velocity().y : 0.0f;
    // Writing a velocity replaces the body's own, so the vertical part is carried over with one
    // step of gravity added. With gravity −9.81, a step of 0.02 s and vy = −1, the request holds
    // about −1.196. vector.y is ignored.
    float g = kb::Physics::gravity().y * world().clock().physicsStep();
    fixedVelocity = kb::Vec3(vector.x * speed, vy + g, vector.z * speed);
  }
  // Until the next physics step, a later request overwrites an earlier one.
  updateVelocity = true;
}

void EnemyActions::SetVelocity(kb::Vec3 velocity) {
  // Skips the state test and the gravity term of Move, so the caller's vertical speed goes through
  // unchanged.
  fixedVelocity = velocity;
  updateVelocity = true;
}

void EnemyActions::applyPendingVelocity() {
  // Without a new request nothing is written, and the body keeps the velocity that physics gives
  // it.
  if (!updateVelocity) return;
  if (rb) rb->setVelocity(fixedVelocity);
  updateVelocity = false;
}

void EnemyActions::foldBackRootMotion() {
  if (!animator) return;
  kb::SceneObject& gfx = animator->object();
  auto* anim = gfx.getComponent<kb::Animator>();
  if (!anim || !anim->applyRootMotion) return;
  kb::Vec3 offset = gfx.transform().localPosition();
  if (offset == kb::Vec3(0.0f)) return;
  // Clears the child's offset before the root takes it over; left in place, the same offset would
  // be added again on the next frame.
  gfx.transform().setLocalPosition(kb::Vec3(0.0f));
  // A carried enemy sits where the bone holds it.
  if (enemyState == UNITSTATE::PK_BePICKUP) return;
  // The facing sign turns the offset round: 0.1 along x moves the root by 0.1 when facing Left and
  // by −0.1 when facing Right.
  transform().translate(offset * static_cast<float>(currentDirection));
}

// [SECTION] Facing and walking

void EnemyActions::LookAtTarget(kb::SceneObject* _target) {
  if (!_target) return;
  // Right means toward smaller x: an enemy at x = 5 with its target at 3 faces Right. Equal x
  // gives Left.
  currentDirection =
      _target->transform().position().x < transform().position().x ? DIRECTION::Right : DIRECTION::Left;
  bridgeDirection();
  // rotationSpeed counts radians per second while rotateTowards is given degrees: 10 at a frame
  // time of 1/60 s is 0.167 radians, about 9.5 degrees.
  float maxRadians = rotationSpeed * world().clock().frameTime();
  transform().rotateTowards(enemyFacingRotation(currentDirection, transform().rotation()),
                            maxRadians * kb::kRadToDeg);
}

void EnemyActions::TurnToDir(DIRECTION dir) {
  // Snaps round at once and leaves currentDirection alone; a value that is not a facing keeps the
  // present rotation.
  transform().setRotation(enemyFacingRotation(dir, transform().rotation()));
}

float EnemyActions::engageDepthLimit() const {
  // An engaging enemy's depth line must lie inside its attack band (|dz| < hitZRange / 2, strictly), or
  // it walks in, finds the fighter close but out of reach, backs off along x and walks in again for as
  // long as the fighter stands still. Keep a little room inside the band for the jostle of the crowd.
  constexpr float kBandRoom = 0.2f;
  // hitZRange 1 and attackRangeDistance 1.5 give min(1.5, 0.3) = 0.3. A hitZRange of 0.3 would
  // give −0.05, which is raised to 0; WalkTo relies on that, because std::clamp requires a lower
  // bound no greater than the upper.
  return std::max(0.0f, std::min(attackRangeDistance, hitZRange * 0.5f - kBandRoom));
}

void EnemyActions::WalkTo(float proximityRange, float movementMargin) {
  kb::SceneObject* t = target.get();
  LookAtTarget(t);
  // Has to precede Move, which would still see IDLE and cancel the walk.
  enemyState = UNITSTATE::WALK;
  if (!t) {
    Move(kb::Vec3(0.0f), 0.0f);
    return;
  }
  // For an engaging enemy with a limit of 0.3, a ZSpread of 0.8 becomes 0.3 and a negative one
  // becomes 0; other tactics use it unchanged. The enemy heads for the target's z minus this
  // offset.
  float offset = enemyTactic == ENEMYTACTIC::ENGAGE ? std::clamp(ZSpread, 0.0f, engageDepthLimit()) : ZSpread;
  kb::Vec3 me = transform().position(), tp = t->transform().position();
  float dx = tp.x - me.x;
  float dz = tp.z - (me.z + offset);
  // The wall and cliff probes read moveDirection, so it is assigned before each call. Evaluation
  // stops at the first failure: off the ground or at a wall, cliffSpotted keeps its earlier value.
  auto pathClear = [this] { return IsGrounded() && !WallSpotted() && !PitfallSpotted(); };
  // distance was measured by GetDistanceToTarget, not here. With proximityRange 3 and
  // movementMargin 1 the enemy approaches at 3 or more, backs off at 2 or less and stands in
  // between, which keeps it from jittering around a single limit.
  if (distance >= proximityRange) {
    moveDirection = kb::Vec3(dx, 0.0f, dz);
    if (pathClear()) {
      Move(normalizedOrZero(moveDirection), walkSpeed);
      // Squared speed of the body as it moves now, not of the velocity just requested: 2 units per
      // second gives 4. The retreat below passes it negated, so the sign tells the two apart.
      animFloat("MovementSpeed", rb ? glm::dot(rb->velocity(), rb->velocity()) : 0.0f);
      return;
    }
  }
  if (distance <= proximityRange - movementMargin) {
    // Retreat runs along x only; the difference in depth is left as it is.
    moveDirection = kb::Vec3(-dx, 0.0f, 0.0f);
    if (pathClear()) {
      Move(normalizedOrZero(moveDirection), walkBackwardSpeed);
      animFloat("MovementSpeed", rb ? -glm::dot(rb->velocity(), rb->velocity()) : 0.0f);
      return;
    }
  }
  // Reached inside the margin or when the path is blocked. The state is still WALK, so x and z
  // stop while gravity goes on.
  Move(kb::Vec3(0.0f), 0.0f);
  animFloat("MovementSpeed", 0.0f);
}

// [SECTION] Ground, wall and cliff tests

namespace {

// Capsule measurements with the object's scale applied, for the ground, wall and cliff tests.
struct CapsuleProbe {
  kb::Vec3 centre;
  float halfHeight;
  float radius;
};

CapsuleProbe probeOf(const kb::CapsuleCollider& c) {
  kb::Bounds b = c.bounds();
  kb::Vec3 s = c.object().transform().lossyScale();
  // The larger horizontal scale sets the radius: 0.5 at scale (1, 1, 2) gives 1. Taking absolute
  // values keeps a mirrored object from yielding a negative radius.
  return {b.centre(), b.size().y * 0.5f, c.radius * std::max(std::fabs(s.x), std::fabs(s.z))};
}

}  // namespace

bool EnemyActions::IsGrounded() {
  // Answers false without a capsule, but leaves isGrounded at its old value.
  if (!capsule) return false;
  CapsuleProbe p = probeOf(*capsule);
  bool hit = !kb::Physics::overlapCapsule(p.centre, p.centre - kb::Vec3(0, p.halfHeight - 0.1f, 0), p.radius,
                                          CollisionLayer)
                  .empty();
  // Dead ground counts as ground too, so it does not block the path test in WalkTo.
  isGrounded = hit || IsGround_Dead();
  return isGrounded;
}

bool EnemyActions::IsGround_Dead() {
  if (!capsule) return false;
  // The mask decides over life and death: a true result makes EnemyAI::onFrame take 1000 health
  // points. An empty mask disables the test.
  std::uint32_t mask = EnemyServices::deadGroundMask();
  if (mask == 0) return false;
  CapsuleProbe p = probeOf(*capsule);
  return !kb::Physics::overlapCapsule(p.centre, p.centre - kb::Vec3(0, p.halfHeight, 0), p.radius, mask)
              .empty();
}

bool EnemyActions::WallSpotted() {
  float r = capsule ? probeOf(*capsule).radius : 0.0f;
  kb::Vec3 centreOffset = capsule ? capsule->centre : kb::Vec3(0.0f);
  // With a zero moveDirection the probe stays at the enemy itself instead of looking ahead.
  kb::Vec3 at = transform().position() + centreOffset + normalizedOrZero(moveDirection) * lookaheadDistance;
  wallspotted = false;
  for (kb::Collider* c : kb::Physics::overlapSphere(at, r, CollisionLayer))
    if (kb::PhysicsLayers::bit(c->object().layer()) & CollisionLayer) wallspotted = true;
  return wallspotted;
}

bool EnemyActions::PitfallSpotted() {
  if (ignoreCliffs) {
    cliffSpotted = false;
  } else {
    float r = capsule ? probeOf(*capsule).radius : 0.0f;
    // Only x counts: radius 0.3 and lookaheadDistance 0.5 test 0.8 ahead on a walk straight along
    // x, but directly below the enemy on a walk purely in depth.
    float sideways = (r + lookaheadDistance) * normalizedOrZero(moveDirection).x;
    kb::Vec3 origin = transform().position() + kb::Vec3(0, 0.3f, 0) + kb::Vec3(1, 0, 0) * sideways;
    // The ray starts 0.3 above the root and reaches 1.0 down, so ground up to 0.7 below the root
    // is accepted. EnemyAI::AI also holds back its attack while cliffSpotted is set.
    cliffSpotted = !kb::Physics::raycast(origin, kb::Vec3(0, -1, 0), 1.0f, CollisionLayer).has_value();
  }
  return cliffSpotted;
}

// [SECTION] Attacks

bool EnemyActions::attackListUsable() {
  if (!AttackList.empty()) return true;
  // Logged once per enemy, since the decision loop may come back here on every frame.
  if (!m_reportedEmptyAttacks) {
    kb::logError("ENEMY: '{}' has an empty AttackList; it will not attack", object().path());
    m_reportedEmptyAttacks = true;
  }
  return false;
}

void EnemyActions::ATTACK() {
  // The jump flag is read through reflection, which spares a dependency on the fighter's movement
  // code. Returning here leaves lastAttackTime untouched, so the attack is tried again at the next
  // decision. A missing component or field does not hold the attack back.
  if (!AttackPlayerAirborne && target) {
    if (kb::Component* pm = EnemyServices::componentNamed(*target, "PlayerMovement")) {
      if (const kb::FieldInfo* f = pm->type().findField("jumpInProgress")) {
        kb::Json v;
        f->access->write(static_cast<const void*>(pm), v);
        if (v.is_boolean() && v.get<bool>()) return;
      }
    }
  }
  if (!attackListUsable()) return;
  enemyState = UNITSTATE::ATTACK;
  Move(kb::Vec3(0.0f), 0.0f);
  LookAtTarget(target.get());
  // LookAtTarget turns by one frame's share only. This completes the turn, because with the
  // default ActiveAIStates no further steering happens during ATTACK.
  TurnToDir(currentDirection);
  const int n = static_cast<int>(AttackList.size());
  if (PickRandomAttack) AttackCounter = world().random().range(0, n);
  // An authored counter may lie outside the list; wrap it rather than index out of range.
  AttackCounter = ((AttackCounter % n) + n) % n;
  // One entry serves the animation, the hit check and the return to idle; then the counter advances.
  DamageObject& entry = AttackList[static_cast<std::size_t>(AttackCounter)];
  animTrigger(entry.animTrigger);
  lastAttackTime = gameTime();
  // Filled in before the copy below, so lastAttack carries the attacker along. CheckForHit reads
  // that copy, which stays on this move after AttackCounter advances.
  entry.inflictor = &object();
  lastAttack = entry;
  if (kb::Trace& trace = world().trace(); trace.enabled())
    trace.event("move",
                {{"unit", trace.label(&object())}, {"trigger", entry.animTrigger}, {"combo", AttackCounter}});
  // Ends the attack after its duration even when the clip does not announce its end.
  schedule<&EnemyActions::Ready>(entry.duration);
  if (!PickRandomAttack) AttackCounter = (AttackCounter + 1) % n;
}

void EnemyActions::CheckForHit() {
  kb::logInfo("Enemy Checkforhit");
  // At x = 2 with collDistance 1, the box is centred on x = 3 when facing Left and on x = 1 when
  // facing Right.
  AttackBox box =
      makeAttackBox(transform().position(), static_cast<float>(currentDirection), lastAttack, hitZRange);
  queryAttackBox(box, HitLayerMask, m_hitScratch);
  // Publishes its event on destruction, so it has to be created outside the loop to cover all the
  // strikes.
  HitCheckTrace check(world(), object(), lastAttack);
  for (std::size_t i = 0; i < m_hitScratch.size(); ++i) {
    kb::SceneObject* o = m_hitScratch[i].get();
    // An earlier strike may have destroyed an object the query found, leaving its reference empty.
    if (!o) continue;
    IDamagable<DamageObject>* d = findDamagable(*o);
    // The box can contain the attacker when canHitEnemies adds the Enemy layer. The cast makes
    // both sides the same base pointer, so the comparison recognises it.
    if (d && d != static_cast<IDamagable<DamageObject>*>(this)) check.strike(*o, *d, lastAttack);
  }
}

// [SECTION] Glue

bool EnemyActions::inState(const std::vector<UNITSTATE>& list) const {
  return std::find(list.begin(), list.end(), enemyState) != list.end();
}

void EnemyActions::animTrigger(const std::string& name) {
  if (!animator) return;
  // A move or a reaction supersedes a return to idle that no transition has taken yet (an idling AI asks
  // for one every frame, and a blow can arrive later in that frame): left set, it would end the new
  // state on its next frame.
  if (name != "Idle") animator->ResetAnimatorTrigger("Idle");
  animator->SetAnimatorTrigger(name);
}
void EnemyActions::animFloat(const std::string& name, float v) {
  if (animator) animator->SetAnimatorFloat(name, v);
}
void EnemyActions::animBool(const std::string& name, bool v) {
  if (animator) animator->SetAnimatorBool(name, v);
}
bool EnemyActions::animatorStateIs(std::string_view state) const {
  // Goes through the bridge to its controller. If either is missing the answer is false, and
  // ReadyEvent then lets a block end.
  const kb::Animator* a = animator ? animator->animator.get() : nullptr;
  return a && a->currentStateName() == state;
}
void EnemyActions::bridgeDirection() {
  if (animator) animator->SetDirection(currentDirection);
}
void EnemyActions::stopBridgeRoutines() {
  // Reaches routines started on the bridge, such as the push from AddForce, rather than those of
  // the enemy itself.
  if (animator) animator->stopAllRoutines();
}

// ATTACK stores this in lastAttackTime and EnemyAI::AI subtracts it from a later reading, so both
// must use the same clock.
float EnemyActions::gameTime() const { return static_cast<float>(world().clock().gameTime()); }
