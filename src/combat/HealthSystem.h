#pragma once
// Hit points of a unit: clamped changes, one process-wide change event, and the "Death" message.

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace kb {
class SceneObject;
}

/// The health event: the fraction of health left and the scene object whose health changed.
using OnHealthChange = kb::Event<float, kb::SceneObject*>;

class HealthSystem : public kb::Behaviour {
  KB_COMPONENT(HealthSystem, kb::Behaviour)
 public:
  int MaxHp = 20;
  int CurrentHp = 20;
  bool invulnerable = false;
  static inline OnHealthChange onHealthChange;

  void onFirstFrame() override { SendUpdateEvent(); }
  /// Takes `damage` points (unless invulnerable); at 0 sends "Death" to the own object. Always raises the
  /// event.
  void SubstractHealth(int damage);
  /// Adds `amount` points regardless of invulnerability, then raises the event.
  void AddHealth(int amount);
  void SendUpdateEvent();
  bool isDead() const { return CurrentHp == 0; }

 private:
  /// The trace's "health" event, when the points changed from `before`.
  void traceChange(int before);
};
