/*
 * Judges each struck object by comparing its health and state from just before and just after its
 * Hit. strike() appends one "label=outcome" entry per victim to m_victims, parted by spaces, and
 * the destructor publishes the list. Whether tracing is on is read once, at construction, so a
 * check is either recorded whole or only forwards the Hit calls.
 */
#include "combat/HitCheckTrace.h"

#include "combat/HealthSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace {

// Without a HealthSystem hp stays at -1 on both sides of the blow, so neither "fatal" nor "hit"
// can result.
struct Seen {
  int hp = -1;
  std::string state;
};

Seen look(const kb::SceneObject& o) {
  Seen s;
  if (const auto* h = o.getComponent<HealthSystem>()) s.hp = h->CurrentHp;
  kb::TraceUnit u;
  for (const auto& c : o.components())
    if (const auto* subject = dynamic_cast<const kb::TraceSubject*>(c.get());
        subject && subject->traceUnit(u))
      for (const auto& [name, value] : u.status)
        if (std::string_view(name) == "state") s.state = value;
  return s;
}

// The order of the tests decides: 5 points to 0 is "fatal" whatever the state, and 20 to 15 while
// entering KNOCKDOWN is "knockdown", not "hit".
const char* outcome(const Seen& before, const Seen& after) {
  if (before.hp > 0 && after.hp == 0) return "fatal";
  if (after.state != before.state && after.state == "KNOCKDOWN") return "knockdown";
  if (after.state != before.state && after.state == "GROUNDHIT") return "groundHit";
  if (after.hp < before.hp) return "hit";
  if (after.state == "DEFEND") return "blocked";
  return "ignored";
}

}  // namespace

HitCheckTrace::HitCheckTrace(kb::World& world, const kb::SceneObject& attacker, const DamageObject& move)
    : m_world(world), m_on(world.trace().enabled()) {
  if (!m_on) return;
  m_attacker = world.trace().label(&attacker);
  m_move = move.animTrigger;
}

HitCheckTrace::~HitCheckTrace() {
  if (m_on)
    m_world.trace().event("hitCheck", {{"attacker", m_attacker}, {"move", m_move}, {"victims", m_victims}});
}

void HitCheckTrace::strike(kb::SceneObject& victim, IDamagable<DamageObject>& target, DamageObject& d) {
  if (!m_on) {
    target.Hit(d);
    return;
  }
  // The victim may be destroyed by its own death; its label and state are taken first.
  const std::string label = m_world.trace().label(&victim);
  const Seen before = look(victim);
  kb::Ref<kb::SceneObject> alive(&victim);
  target.Hit(d);
  // A victim that is gone counts as 0 points in its old state, which gives "fatal" if it had
  // health.
  const Seen after = alive ? look(victim) : Seen{0, before.state};
  if (!m_victims.empty()) m_victims += ' ';
  m_victims += label + "=" + outcome(before, after);
}
