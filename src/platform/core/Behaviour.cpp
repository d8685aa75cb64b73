/*
 * Guards the entry points of a behaviour and hands the real work to its world: enabling goes to
 * World, routines and scheduled calls to the world's routine runner. Routines need a behaviour
 * that is active and enabled, while scheduled calls need only one that is not destroyed. Typed
 * calls end up in the by-name forms after a type check.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {

KB_DEFINE_COMPONENT(Behaviour, "Behaviour")

void Behaviour::describe(TypeBuilder<Behaviour>& t) { t.field("enabled", &Behaviour::m_enabled); }

void Behaviour::setEnabled(bool on) {
  if (m_enabled == on) return;
  m_enabled = on;
  SceneObject& o = object();
  // The flag is already stored, so when hooks cannot run now the call only records the wish.
  if (o.isPrototype() || isDestroyed() || !o.activeInHierarchy() || !isCreated()) return;
  if (on)
    world().enableBehaviour(*this);
  else
    world().disableBehaviour(*this);
}

bool Behaviour::isActiveAndEnabled() const {
  // m_enableCalled is still false during onCreate, so a routine started there is refused.
  return m_enabled && m_enableCalled && !isDestroyed() && object().activeInHierarchy();
}

RoutineId Behaviour::startRoutine(Routine r) {
  if (!isActiveAndEnabled()) {
    logWarning("ROUTINE: '{}' on '{}' is not active; routine not started", type().name(), object().name());
    return 0;
  }
  return world().routines().start(*this, nullptr, std::move(r));
}

RoutineId Behaviour::startRoutineOn(SceneObject& subject, Routine r) {
  if (!isActiveAndEnabled()) {
    logWarning("ROUTINE: '{}' on '{}' is not active; routine not started", type().name(), object().name());
    return 0;
  }
  // Unlike an inactive behaviour, a destroyed subject is refused without a log line.
  if (subject.isDestroyed()) return 0;
  return world().routines().start(*this, &subject, std::move(r));
}

void Behaviour::stopRoutine(RoutineId id) { world().routines().stop(id); }
void Behaviour::stopAllRoutines() { world().routines().stopAll(*this); }
int Behaviour::runningRoutineCount() const { return world().routines().countFor(*this); }

void Behaviour::schedule(std::string_view name, float delay, const OpArg& arg) {
  if (isDestroyed()) return;
  world().routines().schedule(*this, name, toNanos(delay), 0, arg);
}

void Behaviour::scheduleRepeating(std::string_view name, float delay, float interval) {
  if (isDestroyed()) return;
  // Written as a negation so that NaN is caught too. An interval of 0 is what the runner gets for
  // a single call.
  if (!(interval > 0.0f)) {
    logWarning("SCHEDULE: repeat interval {} for '{}' must be above 0; scheduled once", interval, name);
    world().routines().schedule(*this, name, toNanos(delay), 0, {});
    return;
  }
  world().routines().schedule(*this, name, toNanos(delay), toNanos(interval), {});
}

void Behaviour::cancelScheduled() { world().routines().cancel(*this); }
void Behaviour::cancelScheduled(std::string_view name) { world().routines().cancel(*this, name); }
bool Behaviour::isScheduled(std::string_view name) const {
  return world().routines().isScheduled(*this, name);
}
bool Behaviour::isScheduled() const { return world().routines().isScheduled(*this); }

void Behaviour::scheduleOperation(const OpInfo* op, const TypeInfo& declaring, float delay,
                                  std::optional<float> interval, const OpArg& arg) {
  if (!op || isDestroyed()) return;
  // Only the name is passed on, so without this check an operation of the same name on an
  // unrelated type could be called instead.
  if (!type().isA(declaring)) {
    logError("SCHEDULE: '{}' on '{}' is not a '{}'; call of '{}' dropped", type().name(), object().path(),
             declaring.name(), op->name);
    return;
  }
  if (interval)
    scheduleRepeating(op->name, delay, *interval);
  else
    schedule(op->name, delay, arg);
}

}  // namespace kb
