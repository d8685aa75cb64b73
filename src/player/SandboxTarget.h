#pragma once
// SandboxTarget: a damageable dummy of the Sandbox scene. It logs every blow it receives, shows the hit
// effect and plays the blow's sound; one authored with `attackEvery` also strikes the fighter when it
// is in reach, so blocking and knockdowns can be tried by hand.

#include <string>

#include "combat/DamageObject.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"  // DamageObject.h needs it complete

class SandboxTarget : public kb::Behaviour, public IDamagable<DamageObject> {
  KB_COMPONENT(SandboxTarget, kb::Behaviour)
 public:
  /// Blows received so far.
  int hitsTaken = 0;
  /// Damage summed over the blows.
  int damageTaken = 0;
  /// Trigger of the last blow's move ("" before the first).
  std::string lastMove;
  /// Seconds between two strikes at the fighter; 0 never strikes.
  float attackEvery = 0.0f;
  /// Reach of a strike along x and in depth (metres).
  float attackReach = 1.4f;
  /// The strike.
  DamageObject attack;

  void Hit(DamageObject& d) override;
  void onFrame() override;
  /// Strikes the fighter now if it is in reach (also called by scripts and tests).
  void Strike();

 private:
  float m_nextStrike = -1.0f;
};
