#pragma once
// EnemyActions: the behaviour on every enemy's root (through EnemyAI, which derives from it). Holds the
// enemy's authored configuration and run-time state and performs its actions: idle, walking with a
// depth offset, turning, ground / wall / cliff tests, the pending velocity, attacks and the hit check;
// and its side of being hit: block, hit reaction, knockdown, ground hit (EnemyActions_Damage.cpp).
// It decides nothing: the decisions are EnemyAI's.
//
// Frame phases: the decision step (frame) prepares `fixedVelocity`; the physics step applies it;
// the late frame step folds the animation's root motion back into the root.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SFX_Clip.h"
#include "combat/DamageObject.h"
#include "combat/UnitState.h"
#include "enemies/EnemyTactic.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class BoxCollider;
class CapsuleCollider;
class RigidBody;
class SceneObject;
}  // namespace kb
class UnitAnimator;

/// Raised at every enemy death with the enemy's root object.
using UnitEventHandler = kb::Event<kb::SceneObject*>;

class EnemyActions : public kb::Behaviour, public IDamagable<DamageObject> {
  KB_COMPONENT(EnemyActions, kb::Behaviour)
 public:
  EnemyActions();

  // [SECTION] Fields, in the design's order. "Authored" ones are template data; the rest run-time state.
  kb::Ref<kb::SceneObject> pickupPos;    ///< authored, optional: reference point when lifted
  kb::Ref<kb::SceneObject> target;       ///< the unit fought; filled with the object tagged "Player"
  kb::Ref<UnitAnimator> animator;        ///< authored: the bridge on the graphics child
  kb::Ref<kb::SceneObject> GFX;          ///< authored; not read
  kb::Ref<kb::RigidBody> rb;             ///< authored
  kb::Ref<kb::CapsuleCollider> capsule;  ///< authored: drives ground, wall, cliff and spread tests
  /// Authored, optional: a box of the root, off while the enemy stands, that replaces the upright capsule
  /// as the body while the enemy lies on the ground (knocked down or dead), so a lying body rests against
  /// barriers and other bodies along its whole length and nothing lands on an invisible upright capsule.
  kb::Ref<kb::BoxCollider> lyingBody;
  /// Sounds, played by the member's name through the level's catalogue.
  SFX_Clip SFX_Ahh = SFX_Clip::Player_Ahh;
  SFX_Clip SFX_Deadth = SFX_Clip::EnemyDeath;
  std::vector<DamageObject> AttackList;  ///< authored; at least one record
  bool PickRandomAttack = false;
  float hitZRange = 2.0f;
  float defendChance = 0.0f;     ///< percent, 0..100
  float hitRecoveryTime = 0.4f;  ///< seconds
  float standUpTime = 1.1f;      ///< seconds
  bool canDefendDuringAttack = false;
  bool AttackPlayerAirborne = false;
  DamageObject lastAttack;  ///< the record the next hit check uses
  int AttackCounter = 0;
  bool canHitEnemies = false;
  bool canHitDestroyableObjects = false;
  float lastAttackTime = 0.0f;  ///< game seconds
  bool pickARandomName = false;
  /// Text asset of names, one per line, by name ("EnemyNames/Thug" is content/text/EnemyNames/Thug.txt).
  std::string enemyNamesList;
  std::string enemyName = "";
  float attackRangeDistance = 1.4f;
  float closeRangeDistance = 2.0f;
  float midRangeDistance = 3.0f;
  float farRangeDistance = 4.5f;
  float RangeMarging = 1.0f;
  float walkSpeed = 1.95f;  ///< units per second
  float walkBackwardSpeed = 1.2f;
  float sightDistance = 10.0f;
  float attackInterval = 1.2f;  ///< seconds
  float rotationSpeed = 15.0f;  ///< radians per second
  float lookaheadDistance = 0.0f;
  bool ignoreCliffs = false;
  float KnockdownTimeout = 0.0f;  ///< seconds lying on the ground
  float KnockdownUpForce = 5.0f;
  float KnockbackForce = 4.0f;
  int knockdownHitCount = 3;
  int _knockdownCount = 0;
  std::uint32_t HitLayerMask = 0;    ///< computed on first frame
  std::uint32_t CollisionLayer = 0;  ///< authored: environment layers
  bool randomizeValues = true;
  float zSpreadMultiplier = 2.0f;
  RANGE range = RANGE::ATTACKRANGE;
  ENEMYTACTIC enemyTactic = ENEMYTACTIC::ENGAGE;
  UNITSTATE enemyState = UNITSTATE::IDLE;
  DIRECTION currentDirection = static_cast<DIRECTION>(0);
  bool targetSpotted = false;
  bool cliffSpotted = false;
  bool wallspotted = false;
  bool isGrounded = false;
  bool isDead = false;
  kb::Vec3 moveDirection{0.0f};
  float distance = 0.0f;
  kb::Vec3 fixedVelocity{0.0f};
  bool updateVelocity = false;
  bool isThrowMe_Push = false;
  std::vector<UNITSTATE> NoMovementStates;
  std::vector<UNITSTATE> HitableStates;
  std::vector<UNITSTATE> PickableState;
  float ZSpread = 0.0f;
  kb::Vec3 distanceToTarget{0.0f};
  std::vector<UNITSTATE> defendableStates;

  /// Raised at every enemy death (after it left the enemy manager's roll).
  static inline UnitEventHandler OnUnitDestroy;

  // [SECTION] Actions (Part of movement and attacks)
  void OnStart();
  void SetRandomValues();
  std::string GetRandomName();
  void Ready();
  /// The animation bridge's ready event (a state's end): `Ready`, except during a reaction to a blow,
  /// which ends on its own schedule.
  void ReadyEvent();
  void Move(kb::Vec3 vector, float speed);
  void SetVelocity(kb::Vec3 velocity);
  /// Physics step: hands the pending velocity to the rigid body.
  void applyPendingVelocity();
  /// Late frame step: moves the root by the animation's root motion (times `currentDirection`).
  void foldBackRootMotion();
  void LookAtTarget(kb::SceneObject* _target);
  void TurnToDir(DIRECTION dir);
  void WalkTo(float proximityRange, float movementMargin);
  /// The largest depth offset an engaging enemy lines up at: within its attack range and inside its
  /// attack band, so that lined up beside the fighter it can strike.
  float engageDepthLimit() const;
  bool IsGrounded();
  bool IsGround_Dead();
  bool WallSpotted();
  bool PitfallSpotted();
  void ATTACK();
  void CheckForHit();

  // [SECTION] Damage, knockdown and death
  void Hit(DamageObject& d) override;
  void Defend();
  void ShowHitEffectAtPosition(kb::Vec3 pos);
  kb::Routine KnockDownSequence(kb::Ref<kb::SceneObject> inflictor);
  /// After a knockdown's landing: slides to a stop, then lies for KnockdownTimeout.
  kb::Routine SlideOutAndLie();
  kb::Routine GroundHit();
  void DestroyUnit();
  /// Each physics step: the lying box is the body in the lying states, the capsule otherwise (a carried
  /// enemy has neither).
  void syncBodyShape();
  /// One physics step of a knocked-down body coming down: true once it is on the ground, or has rested
  /// for a few steps on whatever is under it (another body, a prop, a barrier). `stillSteps` counts the
  /// steps without vertical motion; start it at 0.
  bool landed(int& stillSteps);

  // [SECTION] Lifted and thrown (EnemyActions_Carried.cpp)
  /// The lift branch of Hit: the enemy becomes a carried object on the fighter's carrying bone.
  void BePickedUp();
  /// The cry branch of Hit.
  void ThrownCry();
  /// The cry of a thrown enemy, 0.2 s after the throw, where it has flown by then.
  kb::Routine SoundAhh();
  /// Marks the enemy as thrown: while the mark is set it knocks down the enemies it flies into.
  void Throw_Me_Push(float _forPush);
  /// Physics step while thrown: knocks down the enemies in the way (each once per throw); clears the
  /// mark once the enemy is on the ground.
  void Throw_Me_Push_OnUpdate();
  /// Landing after a throw or a drop; runs on the fighter's behaviour, `inflictor` is the fighter.
  kb::Routine KnockDownSequence_An(kb::Ref<kb::SceneObject> inflictor);
  /// Landing fix-up: at most `disMax` from the target, back at depth `posZ`.
  void Check_Teleport_OnGround(float disMax, float posZ);
  /// Lets go of the carrying bone and gives the body back to the physics (collider, dynamic body,
  /// damage, shadow). Nothing when the enemy hangs from nothing.
  void DetachFromCarrier();
  /// The enemy hangs from a carrier's bone.
  bool isCarried() const;

  // [SECTION] Engine glue (not in the design's vocabulary)
  bool inState(const std::vector<UNITSTATE>& list) const;
  /// Sets the unit's animation parameters through the bridge; nothing without one.
  void animTrigger(const std::string& name);
  void animFloat(const std::string& name, float v);
  void animBool(const std::string& name, bool v);
  /// The animator is in `state` now (false without an animator).
  bool animatorStateIs(std::string_view state) const;
  /// Copies `currentDirection` to the bridge.
  void bridgeDirection();
  /// Stops the routines running on the bridge.
  void stopBridgeRoutines();
  /// Called once when an attack is asked of an empty attack list.
  bool attackListUsable();
  /// Game time in seconds.
  float gameTime() const;

 protected:
  bool m_reportedEmptyAttacks = false;
  std::vector<kb::Ref<kb::SceneObject>> m_hitScratch;       // hit-check results, reused
  std::vector<kb::Ref<kb::SceneObject>> m_pushedThisThrow;  // enemies knocked over by the current throw
  bool m_thrownLanding = false;  // the landing after a throw or a drop is under way
};
