#pragma once
// Behaviours: components with an enabled flag, lifecycle hooks, timed routines and scheduled calls.
//
// Hook order for one behaviour (see World.h for the frame phases):
//   onCreate        when the object first becomes active in the hierarchy (at once for active clones)
//   onEnable        after onCreate, and every time it becomes enabled and active again
//   onFirstFrame    once, at the start of the first frame after it was enabled (phase 2)
//   onPhysicsStep   every physics step (phase 3), onFrame every frame (phase 4), onLateFrame (phase 7)
//   onDisable       when disabled, deactivated, or before destruction (only if enabled)
//   onDestroy       once, at destruction (only if onCreate ran)
// Frame and physics hooks run only after onFirstFrame. Routines stop at onDisable.

#include <optional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace kb {

class Collider;

class Behaviour : public Component {
  KB_COMPONENT(Behaviour, Component)

 public:
  bool enabled() const { return m_enabled; }
  void setEnabled(bool on);
  /// Enabled, on an object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;
  /// True once onFirstFrame ran.
  bool hasStarted() const { return m_started; }

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onFirstFrame() {}
  virtual void onFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onLateFrame() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  /// A collider started touching a trigger this object takes part in (delivered after the step).
  virtual void onTriggerEnter(Collider& other) {}

  // [SECTION] Timed routines
  /// Starts `r` on this behaviour and runs it at once up to its first wait. Returns 0 (and does not
  /// run it) when the behaviour is not active and enabled.
  RoutineId startRoutine(Routine r);
  /// As startRoutine, and the routine also ends when `subject` is destroyed.
  RoutineId startRoutineOn(SceneObject& subject, Routine r);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  int runningRoutineCount() const;

  // [SECTION] Scheduled calls
  /// Calls this behaviour's operation `name` after `delay` game seconds. Unknown names: one log line.
  void schedule(std::string_view name, float delay, const OpArg& arg = {});
  /// As schedule, then again every `interval` game seconds until cancelled.
  void scheduleRepeating(std::string_view name, float delay, float interval);
  /// Cancels every pending scheduled call of this behaviour.
  void cancelScheduled();
  /// Cancels the pending calls of one operation.
  void cancelScheduled(std::string_view name);
  bool isScheduled(std::string_view name) const;
  bool isScheduled() const;

  /// Typed forms: `schedule<&EnemyActions::Ready>(0.5f)` checks the function, its type and its argument
  /// at compile time, then schedules the name it is described under. A behaviour that is not of the
  /// function's type, or a function not described, gets one log line and no call.
  template <auto M, class... A>
  void schedule(float delay, A&&... arg) {
    scheduleOperation(operationOf<M>(), OperationClass<M>::staticType(), delay, std::nullopt,
                      detail::packArgs<M>(std::forward<A>(arg)...));
  }
  template <auto M>
  void scheduleRepeating(float delay, float interval) {
    static_assert(detail::MethodTraits<decltype(M)>::arity == 0, "repeating calls take no argument");
    scheduleOperation(operationOf<M>(), OperationClass<M>::staticType(), delay, interval, {});
  }
  template <auto M>
  void cancelScheduled() {
    if (const OpInfo* op = operationOf<M>()) cancelScheduled(op->name);
  }
  template <auto M>
  bool isScheduled() const {
    const OpInfo* op = operationOf<M>();
    return op && isScheduled(op->name);
  }

 private:
  friend class World;
  friend class SceneObject;
  /// No interval: once.
  void scheduleOperation(const OpInfo* op, const TypeInfo& declaring, float delay,
                         std::optional<float> interval, const OpArg& arg);
  bool m_enabled = true;
  bool m_enableCalled = false;  // onEnable ran without a matching onDisable
  bool m_started = false;       // onFirstFrame ran
  bool m_startQueued = false;
};

}  // namespace kb
