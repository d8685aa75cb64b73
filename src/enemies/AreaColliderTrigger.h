#pragma once
// AreaColliderTrigger: put by the wave system on an opened gate. The fighter walking into it starts the
// next wave, and the gate goes.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class EnemyWaveSystem;

class AreaColliderTrigger : public kb::Behaviour {
  KB_COMPONENT(AreaColliderTrigger, kb::Behaviour)
 public:
  /// The wave system that opened the gate.
  kb::Ref<::EnemyWaveSystem> EnemyWaveSystem;

  void onTriggerEnter(kb::Collider& other) override;
};
