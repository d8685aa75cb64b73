#pragma once
// PlayerCombat: the fighter's combat behaviour. It turns combat input into moves (two combo chains, the
// jump kick, attacks on a lying enemy), blocks, chains combos when a move ends, checks what a move hits,
// and takes the blows of enemies and projectiles (hit reaction, knockdown, death, deadly ground).
// It also picks up floor items and carries, uses and wears out a weapon, and lifts, carries and throws an
// enemy lying in reach.
//
// Sources: PlayerCombat.cpp (set-up, input, moves, hit check), PlayerCombat_Damage.cpp (blows taken,
// knockdown, death, ground probes), PlayerCombat_Weapons.cpp (floor items, weapons),
// PlayerCombat_Carry.cpp (lifting).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/Carrier.h"
#include "combat/DamageObject.h"
#include "combat/UnitAnimator.h"
#include "combat/UnitState.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"  // DamageObject.h needs it complete
#include "platform/core/Trace.h"
#include "player/InputAction.h"
#include "player/Weapon.h"

namespace kb {
class RigidBody;
class SceneObject;
}  // namespace kb
class InputManager;

class PlayerCombat : public kb::Behaviour,
                     public IDamagable<DamageObject>,
                     public IWeaponBoneOwner,
                     public Carrier,
                     public kb::TraceSubject {
  KB_COMPONENT(PlayerCombat, kb::Behaviour)
 public:
  /// The fighter of the level: the most recently created combat behaviour (absent once destroyed).
  static inline kb::Ref<PlayerCombat> instance;

  // [SECTION] Fields, in the authored order
  kb::Ref<kb::SceneObject> weaponBone;  ///< hand bone holding weapons and the lifted enemy
  kb::Ref<UnitAnimator> animator;       ///< found among the children on the first frame
  kb::Ref<UnitState> playerState;
  kb::Ref<kb::RigidBody> rb;
  float hitZRange = 2.0f;  ///< depth of the attack box
  int attackNum = -1;      ///< index of the current move in the active chain
  std::vector<DamageObject> PunchCombo;
  std::vector<DamageObject> KickCombo;
  DamageObject JumpKickData;
  DamageObject GroundPunchData;
  DamageObject GroundKickData;
  DamageObject PK_Picking;
  DamageObject PK_Throw;
  bool blockAttacksFromBehind = false;
  bool comboContinueOnHit = true;
  bool resetComboChainOnChangeCombo = false;
  bool invulnerableDuringJump = false;
  bool canTurnWhileDefending = false;
  float hitRecoveryTime = 0.4f;  ///< seconds
  float hitThreshold = 0.2f;     ///< seconds between two blows that count
  float hitKnockBackForce = 1.5f;
  float GroundAttackDistance = 1.5f;  ///< units
  int knockdownHitCount = 3;
  float KnockdownTimeout = 0.0f;  ///< seconds lying before getting up
  float KnockdownUpForce = 5.0f;
  float KnockbackForce = 4.0f;
  float KnockdownStandUpTime = 0.8f;  ///< seconds
  /// Newtons per unit of push when a carried enemy is let go (applied over one physics step).
  float ThrowForceScale = 50.0f;
  std::string knockdownVoiceSFX;
  std::string hitVoiceSFX;
  std::string DeathVoiceSFX;
  std::string defenceHitSFX;
  DIRECTION currentDirection = static_cast<DIRECTION>(0);
  kb::Ref<kb::SceneObject> itemInRange;                   ///< the floor item offered
  std::optional<Weapon> currentWeapon;                    ///< the held weapon (not authored)
  DIRECTION defendDirection = static_cast<DIRECTION>(0);  ///< not used
  bool continuePunchCombo = false;
  bool continueKickCombo = false;
  float lastAttackTime = 0.0f;  ///< game seconds
  bool targetHit = false;
  int hitKnockDownCount = 0;
  int hitKnockDownResetTime = 2;  ///< seconds
  float LastHitTime = 0.0f;       ///< game seconds
  bool isDead = false;
  int EnemyLayer = -1;
  int DestroyableObjectLayer = -1;
  int EnvironmentLayer = -1;
  std::uint32_t HitLayerMask = 0;
  bool isGrounded = false;
  kb::Vec3 fixedVelocity{0.0f};
  bool updateVelocity = false;
  kb::Ref<InputManager> inputManager;  ///< found on the first frame; not used further
  INPUTACTION lastAttackInput = INPUTACTION::NONE;
  DIRECTION lastAttackDirection = static_cast<DIRECTION>(0);
  bool isItem_inRange = false;
  bool isEnemyDown_inRange = false;
  std::vector<UNITSTATE> AttackStates{UNITSTATE::IDLE,  UNITSTATE::WALK, UNITSTATE::JUMPING,
                                      UNITSTATE::PUNCH, UNITSTATE::KICK, UNITSTATE::DEFEND};
  std::vector<UNITSTATE> HitableStates{UNITSTATE::DEFEND,
                                       UNITSTATE::HIT,
                                       UNITSTATE::IDLE,
                                       UNITSTATE::LAND,
                                       UNITSTATE::PUNCH,
                                       UNITSTATE::KICK,
                                       UNITSTATE::THROW,
                                       UNITSTATE::WALK,
                                       UNITSTATE::GROUNDKICK,
                                       UNITSTATE::GROUNDPUNCH,
                                       UNITSTATE::PK_PICKED_WAKING,
                                       UNITSTATE::PK_PICKUP,
                                       UNITSTATE::PK_THROW,
                                       UNITSTATE::PK_PICKED_IDLE};
  std::vector<UNITSTATE> DefendStates{UNITSTATE::IDLE, UNITSTATE::DEFEND, UNITSTATE::WALK};
  std::vector<UNITSTATE> PickUpStates{UNITSTATE::PK_PICKED_WAKING, UNITSTATE::PK_PICKUP, UNITSTATE::PK_THROW,
                                      UNITSTATE::PK_PICKED_IDLE};

  /// The record of the move under way (one of this fighter's records); nullptr before the first move.
  DamageObject* lastAttack() const;

  // [SECTION] Lifecycle
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onLateFrame() override;

  // [SECTION] Input and moves
  void CombatInputEvent(INPUTACTION action);
  void MovementInputEvent(kb::Vec2 inputVector);
  /// Starts move `d` (one of this fighter's records) in `state`, recording `inputAction` as its kind.
  void doAttack(DamageObject& d, UNITSTATE state, INPUTACTION inputAction);
  /// End of a move: continues a queued combo or returns to IDLE.
  void Ready();
  /// The animation event of a blow: strikes what the attack box of the last move holds.
  void CheckForHit();
  /// The block, following the defend flag each frame.
  void Defend(bool defend);
  /// Instant turn of the root to facing `dir` (Left or Right only).
  void TurnToDir(DIRECTION dir);
  bool isFacingTarget(const kb::SceneObject* g) const;
  /// The nearest faced active enemy within GroundAttackDistance lies on the ground.
  bool NearbyEnemyDown() const;
  void SetVelocity(kb::Vec3 velocity);
  /// The held weapon; nullptr when the hand is empty.
  Weapon* GetCurrentWeapon() { return currentWeapon ? &*currentWeapon : nullptr; }

  // [SECTION] Blows taken, knockdown, death
  void Hit(DamageObject& d) override;
  /// A blocked blow.
  void Defend(DamageObject& d);
  void UpdateHitCounter();
  kb::Routine KnockDownSequence(kb::Ref<kb::SceneObject> inflictor);
  /// The named message "Death".
  void Death();
  /// Ray down from the capsule's centre against "Environment".
  bool IsGrounded() const;
  /// Capsule overlap of the lower half of the capsule against the game manager's deadly ground.
  bool IsGround_Dead() const;

  // [SECTION] Floor items and weapons
  /// The named message "ItemInRange" from a floor item: `item` is offered.
  void ItemInRange(kb::SceneObject* item);
  /// The named message "ItemOutOfRange": withdraws the offer when `item` is the one offered.
  void ItemOutOfRange(kb::SceneObject* item);
  /// Starts the pick-up move when an item is offered ("pickupItem" follows after 0.2 s).
  void interactWithItem();
  /// Scheduled call "pickupItem": sends the offered item "OnPickup" with this fighter's root.
  void pickupItem();
  /// Takes `weapon` into the hand (the weapon floor item hands it over).
  void equipWeapon(Weapon weapon);
  /// The weapon move; nothing when no weapon is held.
  void useCurrentWeapon();
  /// Removal routine: after `delay` seconds the held weapon breaks and the hand is empty.
  kb::Routine destroyCurrentWeapon(float delay);

  // [SECTION] Lifting
  /// The lift clip's grab event: the first liftable enemy in the lift box hangs from the hand.
  void Check4PickUp();
  /// The throw clip's release event: the carried enemy is thrown.
  void Check4Throw();
  /// Lets go of a carried enemy with `_forcePush`; nothing when none is carried.
  void Release_Enemy_Throw(float _forcePush);
  /// The action button refresh, every physics step.
  void Call_BtnPickUp_Show_in_UIManager();
  /// The enemy hanging from the hand bone; nullptr when nothing is carried.
  kb::SceneObject* carriedEnemy() const;

  // Carrier
  kb::SceneObject* carryBone() const override;
  bool isLiftMove(const DamageObject& d) const override { return &d == &PK_Picking; }

  // IWeaponBoneOwner
  kb::Transform* weaponBoneTransform() const override;
  // TraceSubject: position, facing, health and state.
  bool traceUnit(kb::TraceUnit& out) const override;

 private:
  enum class Slot { None, Punch, Kick, JumpKick, GroundPunch, GroundKick, Lift, Throw, Weapon };
  DamageObject* record(Slot slot, int index) const;
  void setLastAttack(const DamageObject& d);
  void punchChainStep();
  void kickChainStep();
  void jumpKick();
  void pickUpOfferedItem();
  void scaleWeaponBone();
  void cancelPendingMoveEnd();
  void startLift();
  void startThrow();
  void showActionButton(int status);
  void clearLiftOutcome();
  void Check4PickUpFailed();
  void endStalledLiftOrThrow();
  void weaponHitSomething();
  /// Grounded for the attack rules: on the ground and not taking off.
  bool onGroundForAttacks() const;
  void setState(UNITSTATE s);
  UNITSTATE state() const;
  bool inList(const std::vector<UNITSTATE>& list) const;
  void playAtHead(const std::string& sfx);
  kb::Routine JumpKickRoutine();

  Slot m_lastSlot = Slot::None;
  int m_lastIndex = 0;
  kb::RoutineId m_knockdown = 0;
  float m_liftStarted = 0.0f;   ///< game seconds
  float m_throwStarted = 0.0f;  ///< game seconds
  int m_weaponSerial = 0;       ///< counts equipped weapons, so a removal only ever breaks the one it was for
};
