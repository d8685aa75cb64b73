#pragma once
// EnemyAI: the behaviour placed on every enemy. Adds the decision loop to EnemyActions: on first frame
// it registers with the enemy manager, spreads the enemies in depth and finishes the set-up; each frame
// step it measures the target's range and, once the target has been seen, attacks, idles or walks to
// the distance its tactic asks for. Physics step: the pending velocity; late frame: root motion.

#include <string>
#include <vector>

#include "enemies/EnemyActions.h"
#include "platform/core/Trace.h"

class EnemyAI : public EnemyActions, public kb::TraceSubject {
  KB_COMPONENT(EnemyAI, EnemyActions)
 public:
  EnemyAI();

  /// Authored; the decision loop runs only while set. The enemy manager switches it; death clears it.
  bool enableAI = false;
  /// States in which a decision is taken.
  std::vector<UNITSTATE> ActiveAIStates;
  /// Name of the roster template the enemy was made from (written by the level roster).
  std::string myName;

  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onLateFrame() override;

  void Init_Parameter_An();
  void SetZSpread();
  RANGE GetDistanceToTarget();
  void Fix_Pickup_RunOut_Die();
  void AI();
  void SetEnemyTactic(ENEMYTACTIC tactic) { enemyTactic = tactic; }
  /// Receiver of the health system's "Death" message; also the run-out fix.
  void Death();
  // TraceSubject: position, facing, health, state, tactic, range band and the AI switch.
  bool traceUnit(kb::TraceUnit& out) const override;
};
