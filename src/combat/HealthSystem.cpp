/*
 * Keeps a unit's hit points between 0 and MaxHp as damage and healing arrive, and tells listeners
 * the result. Both changes run in the same order: clamp, trace, then the update event. Damage that
 * ends at 0 also sends the "Death" message, before that event goes out.
 */
#include "combat/HealthSystem.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(HealthSystem, "HealthSystem")

void HealthSystem::describe(kb::TypeBuilder<HealthSystem>& t) {
  t.field("MaxHp", &HealthSystem::MaxHp)
      .positive()
      .field("CurrentHp", &HealthSystem::CurrentHp)
      .nonNegative()
      .field("invulnerable", &HealthSystem::invulnerable);
  t.op("SubstractHealth", &HealthSystem::SubstractHealth)
      .op("AddHealth", &HealthSystem::AddHealth)
      .op("SendUpdateEvent", &HealthSystem::SendUpdateEvent);
}

void HealthSystem::SubstractHealth(int damage) {
  // An invulnerable unit loses nothing, yet the update event is still raised for the blow.
  if (!invulnerable) {
    const int before = CurrentHp;
    // In 64 bits: a damage of INT_MIN (a script or a modded table) must not overflow the subtraction.
    CurrentHp = static_cast<int>(
        std::clamp<long long>(static_cast<long long>(CurrentHp) - damage, 0, std::max(MaxHp, 0)));
    traceChange(before);
    // The test is on the result, not on the change, so a blow on a unit already at 0 sends the
    // message again.
    if (CurrentHp == 0) object().sendMessage("Death");
  }
  SendUpdateEvent();
}

void HealthSystem::AddHealth(int amount) {
  const int before = CurrentHp;
  // With MaxHp 100, adding 50 to 80 gives 100. A negative amount can bring health down to 0, but
  // no "Death" is sent from here.
  CurrentHp = static_cast<int>(
      std::clamp<long long>(static_cast<long long>(CurrentHp) + amount, 0, std::max(MaxHp, 0)));
  traceChange(before);
  SendUpdateEvent();
}

void HealthSystem::traceChange(int before) {
  kb::Trace& trace = world().trace();
  if (!trace.enabled() || before == CurrentHp) return;
  trace.event("health",
              {{"unit", trace.label(&object())}, {"hp", CurrentHp}, {"change", CurrentHp - before}});
}

void HealthSystem::SendUpdateEvent() {
  if (!onHealthChange.hasReceivers()) return;
  // A unit authored with MaxHp 0 would divide by zero: report it as empty instead.
  const float percentage =
      MaxHp > 0 ? (1.0f / static_cast<float>(MaxHp)) * static_cast<float>(CurrentHp) : 0.0f;
  // The value is a fraction, not a percentage: 25 of 100 hit points is raised as about 0.25.
  onHealthChange.raise(percentage, &object());
}
