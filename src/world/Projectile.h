#pragma once
// Projectile: flies along world x at `speed` and hands its damage record to the enemies it touches;
// with destroyOnHit it is gone after the first.

#include "combat/DamageObject.h"
#include "combat/UnitState.h"
#include "platform/core/Behaviour.h"

class Projectile : public kb::Behaviour {
  KB_COMPONENT(Projectile, kb::Behaviour)
 public:
  float speed = 10.0f;  ///< m/s
  /// Multiplies the speed: Right (−1) flies to −x, Left (+1) to +x.
  DIRECTION direction = static_cast<DIRECTION>(0);
  bool destroyOnHit = false;
  kb::Ref<kb::SceneObject> EffectOnSpawn;  ///< cloned where it starts; optional
  DamageObject damage;                     ///< set by the creator before the first frame

  /// Installs the fighter's side of a projectile spawn on the animator bridge.
  void onCreate() override;
  void onFirstFrame() override;
  void onTriggerEnter(kb::Collider& other) override;
  void SetDamage(const DamageObject& d) { damage = d; }
};
