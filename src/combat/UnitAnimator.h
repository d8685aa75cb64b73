#pragma once
// UnitAnimator: the bridge on a unit's animated child. Gameplay sets the animation controller's
// parameters through it; clips call its operations by name (animation events) and it forwards them to
// the combat behaviour of its parent, spawns effects, plays sounds, shakes the camera, pushes the unit,
// spawns projectiles and makes a dead enemy flicker out.
//
// The fighter's combat behaviour is reached as the parent's "PlayerCombat", an enemy's as the parent's
// "EnemyAI" (or a type deriving from it); both by their registered type names, so this bridge does not
// depend on the units' code.

#include <functional>
#include <string>

#include "combat/UnitState.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class Animator;
class RigidBody;
class SceneObject;
class Transform;
}  // namespace kb

/// The fighter's side of a projectile spawn (its combat behaviour implements it).
class IWeaponBoneOwner {
 public:
  virtual ~IWeaponBoneOwner() = default;
  /// The hand bone that holds weapons; nullptr when none is authored.
  virtual kb::Transform* weaponBoneTransform() const = 0;
};

class UnitAnimator : public kb::Behaviour {
  KB_COMPONENT(UnitAnimator, kb::Behaviour)
 public:
  /// The unit's facing as last copied by its owner (every physics step for the fighter). Read by the push.
  DIRECTION currentDirection = DIRECTION::Right;
  /// Authored effect templates (`{"template": "HitEffect"}`); cloned at this object's position.
  kb::Ref<kb::SceneObject> DustEffectLand;
  kb::Ref<kb::SceneObject> DustEffectJump;
  kb::Ref<kb::SceneObject> HitEffect;
  kb::Ref<kb::SceneObject> DefendEffect;
  /// Taken from this object on creation when not authored.
  kb::Ref<kb::Animator> animator;
  /// Set on creation: the parent is tagged "Player".
  bool isplayer = false;

  /// Sets up a projectile copy spawned for the fighter (direction, damage), once projectiles exist:
  /// called with the copy and the fighter's root. Empty: nothing is set.
  static inline std::function<void(kb::SceneObject& copy, kb::SceneObject& fighter)> setupPlayerProjectile;

  void onCreate() override;

  // [SECTION] Parameter setters
  void SetAnimatorTrigger(std::string triggerName);
  /// Withdraws a trigger that no transition has taken yet; a name the controller lacks is ignored.
  void ResetAnimatorTrigger(const std::string& triggerName);
  void SetAnimatorBool(std::string name, bool state);
  void SetAnimatorFloat(std::string name, float value);
  void SetDirection(DIRECTION dir) { currentDirection = dir; }

  // [SECTION] Animation events (called by name from clips; the effects and AddForce also by owners)
  void Ready();
  void Check4Hit();
  void Check4PickUp();
  void Check4Throw();
  void ShowHitEffect();
  void ShowDefendEffect();
  void ShowDustEffectLand();
  void ShowDustEffectJump();
  void PlaySFX(std::string sfxName);
  /// Starts the push routine: the parent's body slides along the facing (negative: backwards) for
  /// about 1/8 s of physics time.
  void AddForce(float force);
  void CamShake(float intensity);
  void SpawnProjectile(std::string name);

  // [SECTION] Flicker-out
  /// The flicker-out routine: waits `delayBeforeStart` game seconds, blinks every renderer below this
  /// object faster and faster for 2 s, then removes the parent (the whole unit). Start it on the
  /// behaviour that owns the death (`startRoutineOn(bridge.object(), bridge.FlickerOut(2))`).
  kb::Routine FlickerOut(float delayBeforeStart);
  /// Starts FlickerOut on this bridge itself.
  void StartFlicker(float delayBeforeStart);

  /// The parent scene object (the unit's root), or nullptr for a bridge without a parent.
  kb::SceneObject* unitRoot() const;

 private:
  kb::Routine pushRoutine(float force);
  void spawnEffect(const kb::Ref<kb::SceneObject>& effect, const char* fieldName, float height);
  void forward(const char* op, bool required);
};
