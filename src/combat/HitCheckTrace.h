#pragma once
// HitCheckTrace: one hit check as the trace shows it ("hitCheck", docs/TRACE.md): who struck with
// which move, and what became of each object struck: ignored, blocked, hit, knockdown, groundHit or
// fatal, read from the victim's health and state before and after its Hit. strike() stands in for
// `target.Hit(d)`; the event is published when the check ends (destruction). Costs nothing but the
// Hit call when no trace is written.

#include <string>

#include "combat/DamageObject.h"

namespace kb {
class SceneObject;
class World;
}  // namespace kb

class HitCheckTrace {
 public:
  HitCheckTrace(kb::World& world, const kb::SceneObject& attacker, const DamageObject& move);
  ~HitCheckTrace();
  HitCheckTrace(const HitCheckTrace&) = delete;
  HitCheckTrace& operator=(const HitCheckTrace&) = delete;

  /// Calls `target.Hit(d)` on `victim`'s damageable behaviour and records the outcome.
  void strike(kb::SceneObject& victim, IDamagable<DamageObject>& target, DamageObject& d);

 private:
  kb::World& m_world;
  bool m_on;
  std::string m_attacker;
  std::string m_move;
  std::string m_victims;
};
