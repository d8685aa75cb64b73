#pragma once
// EnemyTacticsStarter: hands out the enemy tactics once, `delay` seconds after its first frame, in a
// scene whose enemies are placed directly (the wave system does this for every wave it starts).

#include "platform/core/Behaviour.h"

class EnemyTacticsStarter : public kb::Behaviour {
  KB_COMPONENT(EnemyTacticsStarter, kb::Behaviour)
 public:
  /// Game seconds after the first frame (enemies register on their first frames).
  float delay = 0.1f;

  void onFirstFrame() override;
  void SetEnemyTactics();
};
