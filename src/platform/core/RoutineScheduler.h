#pragma once
// Runs timed routines and scheduled calls for one world. Behaviour's routine and schedule functions
// forward here; the frame loop resumes what is due.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeInfo.h"

namespace kb {

class Behaviour;
class GameClock;
class SceneObject;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const GameClock& clock) : m_clock(clock) {}
  ~RoutineScheduler();

  RoutineId start(Behaviour& owner, SceneObject* subject, Routine routine);
  void stop(RoutineId id);
  void stopAll(const Behaviour& owner);
  /// Ends routines whose subject is `object` (called when it is destroyed).
  void stopForSubject(const SceneObject& object);
  int countFor(const Behaviour& owner) const;
  int count() const;

  /// Phase 3: resumes routines waiting for a physics step.
  void resumePhysicsWaiters();
  /// Phase 5: resumes routines waiting for a frame, game seconds or real seconds.
  void resumeFrameWaiters();

  void schedule(Behaviour& owner, std::string_view op, Nanos delay, Nanos interval, const OpArg& arg);
  void cancel(const Behaviour& owner);
  void cancel(const Behaviour& owner, std::string_view op);
  bool isScheduled(const Behaviour& owner, std::string_view op) const;
  bool isScheduled(const Behaviour& owner) const;
  /// Phase 5: runs every scheduled call that is due, in order of due time, then of scheduling.
  void runDueCalls();
  int scheduledCount() const;

  /// Called by the wait awaitables: records the suspension of the routine being resumed.
  void noteWait(std::coroutine_handle<> leaf, WaitKind kind, Nanos duration);
  static RoutineScheduler* resuming() { return s_resuming; }

 private:
  struct Entry {
    RoutineId id = 0;
    Routine root;
    Behaviour* owner = nullptr;
    AnchorPtr ownerAnchor;
    AnchorPtr subjectAnchor;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    Nanos wake = 0;
    std::int64_t suspendFrame = 0;
    std::int64_t suspendStep = 0;
    bool running = false;
    bool stopped = false;
  };
  struct Call {
    Behaviour* owner = nullptr;
    AnchorPtr ownerAnchor;
    std::string op;
    OpArg arg;
    Ref<SceneObject> argObject;
    Nanos due = 0;
    Nanos interval = 0;
    std::uint64_t seq = 0;
    bool cancelled = false;
  };

  void resume(Entry& e);
  void finishIfDone(Entry& e);
  bool ownerRunnable(const Entry& e) const;
  void compact();

  const GameClock& m_clock;
  std::vector<std::unique_ptr<Entry>> m_entries;
  std::vector<Call> m_calls;
  std::vector<std::size_t> m_dueScratch;
  RoutineId m_nextId = 0;
  std::uint64_t m_nextSeq = 0;
  int m_passDepth = 0;
  bool m_dirty = false;
  Entry* m_current = nullptr;
  static inline thread_local RoutineScheduler* s_resuming = nullptr;
};

}  // namespace kb
