/*
 * Runs coroutines and delayed operation calls for the behaviours that own them. Starting a routine
 * runs it up to its first wait, which reports back through the thread-local current scheduler and
 * leaves its wake condition in the routine's entry. The physics and frame passes then compare
 * those conditions with the clock and resume what is due, ending routines whose owner or subject
 * no longer qualifies. Scheduled calls keep a separate list ordered by game time. Both lists share
 * one removal rule: items are only marked during a pass, and compact() erases them once no pass is
 * active.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/GameClock.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace kb {

// Returning from here takes the coroutine to its final suspend, so done() becomes true. If another
// routine was awaiting this one, FinalAwaiter resumes that parent just as after a normal end.
void Routine::promise_type::unhandled_exception() {
  logError("ROUTINE: a routine threw an exception; it is stopped");
}

// The handle is the innermost coroutine, which may be nested several levels below the routine that
// was started. Outside resume() there is no current scheduler, so nothing records the handle.
void Wait::await_suspend(std::coroutine_handle<> h) const noexcept {
  if (RoutineScheduler* s = RoutineScheduler::resuming()) {
    s->noteWait(h, kind, duration);
  } else {
    logError("ROUTINE: a wait outside a started routine never resumes");
  }
}

RoutineScheduler::~RoutineScheduler() {
  // Frames may hold Refs and other handles; destroy them while the world is still whole.
  m_entries.clear();
}

RoutineId RoutineScheduler::start(Behaviour& owner, SceneObject* subject, Routine routine) {
  if (!routine.valid()) return 0;
  auto e = std::make_unique<Entry>();
  // Pre-increment makes the first id 1, which keeps 0 free to mean no routine.
  e->id = ++m_nextId;
  e->owner = &owner;
  e->ownerAnchor = owner.anchor();
  if (subject) e->subjectAnchor = subject->anchor();
  e->leaf = routine.handle();
  e->root = std::move(routine);
  Entry* raw = e.get();
  m_entries.push_back(std::move(e));
  // Copied before the first run, because a routine that ends without waiting is erased by
  // compact() below. The returned id may therefore belong to a routine that has already finished.
  const RoutineId id = raw->id;
  // Like a plain call: the routine runs at once up to its first wait.
  ++m_passDepth;
  resume(*raw);
  --m_passDepth;
  compact();
  return id;
}

void RoutineScheduler::noteWait(std::coroutine_handle<> leaf, WaitKind kind, Nanos duration) {
  if (!m_current) return;
  m_current->leaf = leaf;
  m_current->wait = kind;
  m_current->suspendFrame = m_clock.frameCount();
  m_current->suspendStep = m_clock.physicsStepCount();
  // For example, a 2 s game wait begun at game time 5 s gives a wake of 7 s. Frame and physics
  // waits pass a duration of 0 and are judged by the saved counters instead.
  m_current->wake = (kind == WaitKind::RealTime ? m_clock.realTimeNs() : m_clock.gameTimeNs()) + duration;
}

void RoutineScheduler::resume(Entry& e) {
  if (e.stopped || e.running) return;
  Entry* prevEntry = m_current;
  // A running routine may start another one, which re-enters this function. Saving and restoring
  // both pointers lets later waits of the outer routine be noted on its own entry.
  RoutineScheduler* prevSched = s_resuming;
  m_current = &e;
  s_resuming = this;
  e.running = true;
  // Cleared so that finishIfDone() can tell whether this run reached a new wait.
  e.wait = WaitKind::None;
  // Resumes the innermost coroutine, not the root. When a nested routine ends, FinalAwaiter passes
  // control straight to its parent, so one call here can run through several levels before the
  // next wait.
  e.leaf.resume();
  e.running = false;
  m_current = prevEntry;
  s_resuming = prevSched;
  finishIfDone(e);
}

void RoutineScheduler::finishIfDone(Entry& e) {
  // A wait still at None after a run means the coroutine suspended on something other than a Wait,
  // so no pass could ever wake it; it is ended too.
  if (e.root.done() || e.stopped || e.wait == WaitKind::None) {
    e.stopped = true;
    // A coroutine frame must not be destroyed while it executes. A routine that stops itself is
    // only marked here, and the call made after its resume() returns frees it.
    if (!e.running) e.root = Routine{};  // destroys the whole chain of frames
    m_dirty = true;
  }
}

// The anchors are checked first because they outlive what they describe; the raw owner pointer may
// be used only once its anchor says it is alive.
bool RoutineScheduler::ownerRunnable(const Entry& e) const {
  if (!e.ownerAnchor->alive) return false;
  if (e.subjectAnchor && !e.subjectAnchor->alive) return false;
  return e.owner->isActiveAndEnabled();
}

void RoutineScheduler::stop(RoutineId id) {
  for (auto& e : m_entries)
    if (e->id == id && !e->stopped) {
      e->stopped = true;
      finishIfDone(*e);
    }
  compact();
}

void RoutineScheduler::stopAll(const Behaviour& owner) {
  for (auto& e : m_entries)
    if (e->owner == &owner && !e->stopped) {
      e->stopped = true;
      finishIfDone(*e);
    }
  compact();
}

void RoutineScheduler::stopForSubject(const SceneObject& object) {
  // Routines without a subject hold a null anchor, which matches no object. Entries are marked,
  // not erased, inside the loop, so the iteration stays valid.
  for (auto& e : m_entries)
    if (!e->stopped && e->subjectAnchor == object.anchor()) {
      e->stopped = true;
      finishIfDone(*e);
    }
  compact();
}

int RoutineScheduler::countFor(const Behaviour& owner) const {
  int n = 0;
  for (auto& e : m_entries)
    if (e->owner == &owner && !e->stopped) ++n;
  return n;
}

int RoutineScheduler::count() const {
  int n = 0;
  for (auto& e : m_entries)
    if (!e->stopped) ++n;
  return n;
}

void RoutineScheduler::resumePhysicsWaiters() {
  ++m_passDepth;
  // The count is fixed up front: routines started during this pass have already run to their first
  // wait and are left for a later pass.
  const std::size_t n = m_entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *m_entries[i];  // entries are heap-allocated: growth does not move them
    if (e.stopped || e.wait != WaitKind::PhysicsStep) continue;
    if (!ownerRunnable(e)) {
      e.stopped = true;
      finishIfDone(e);
      continue;
    }
    // A wait noted at step count 7 resumes when the count reaches 8, so a wait begun within a step
    // does not end in that same step.
    if (m_clock.physicsStepCount() > e.suspendStep) resume(e);
  }
  --m_passDepth;
  compact();
}

void RoutineScheduler::resumeFrameWaiters() {
  ++m_passDepth;
  const std::size_t n = m_entries.size();
  const std::int64_t frame = m_clock.frameCount();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *m_entries[i];
    if (e.stopped) continue;
    // Checked before the wait kind, so a routine waiting for physics also ends here when its owner
    // is disabled.
    if (!ownerRunnable(e)) {
      e.stopped = true;
      finishIfDone(e);
      continue;
    }
    // Holds for time waits too: seconds(0) begun in frame 10 resumes in frame 11 at the earliest.
    if (frame <= e.suspendFrame) continue;
    bool due = false;
    switch (e.wait) {
      case WaitKind::Frame:
        due = true;
        break;
      case WaitKind::GameTime:
        due = m_clock.gameTimeNs() >= e.wake;
        break;
      case WaitKind::RealTime:
        due = m_clock.realTimeNs() >= e.wake;
        break;
      default:
        break;
    }
    if (due) resume(e);
  }
  --m_passDepth;
  compact();
}

void RoutineScheduler::compact() {
  // Passes nest, as when a resumed routine starts another; erasing in the inner one would shift
  // the indices the outer loop is using.
  if (m_passDepth != 0 || !m_dirty) return;
  std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) { return e->stopped && !e->running; });
  std::erase_if(m_calls, [](const Call& c) { return c.cancelled; });
  m_dirty = false;
}

// [SECTION] Scheduled calls

void RoutineScheduler::schedule(Behaviour& owner, std::string_view op, Nanos delay, Nanos interval,
                                const OpArg& arg) {
  if (!owner.type().findOperation(op)) {
    logError("SCHEDULE: '{}' has no operation '{}' on '{}'; call dropped", owner.type().name(), op,
             owner.object().name());
    return;
  }
  Call c;
  c.owner = &owner;
  c.ownerAnchor = owner.anchor();
  c.op = std::string(op);
  c.arg = arg;
  // The object is held through a Ref and the raw pointer cleared, since the object may be
  // destroyed before the call is due. runDueCalls() reads the Ref again just before invoking.
  if (arg.obj) c.argObject = Ref<SceneObject>(arg.obj);
  c.arg.obj = nullptr;
  c.due = m_clock.gameTimeNs() + std::max<Nanos>(0, delay);
  c.interval = interval;
  c.seq = ++m_nextSeq;
  m_calls.push_back(std::move(c));
}

void RoutineScheduler::cancel(const Behaviour& owner) {
  for (auto& c : m_calls)
    if (c.owner == &owner) c.cancelled = true;
  m_dirty = true;
  compact();
}

void RoutineScheduler::cancel(const Behaviour& owner, std::string_view op) {
  for (auto& c : m_calls)
    if (c.owner == &owner && c.op == op) c.cancelled = true;
  m_dirty = true;
  compact();
}

bool RoutineScheduler::isScheduled(const Behaviour& owner, std::string_view op) const {
  for (auto& c : m_calls)
    if (!c.cancelled && c.owner == &owner && c.op == op) return true;
  return false;
}

bool RoutineScheduler::isScheduled(const Behaviour& owner) const {
  for (auto& c : m_calls)
    if (!c.cancelled && c.owner == &owner) return true;
  return false;
}

int RoutineScheduler::scheduledCount() const {
  int n = 0;
  for (auto& c : m_calls)
    if (!c.cancelled) ++n;
  return n;
}

void RoutineScheduler::runDueCalls() {
  const Nanos now = m_clock.gameTimeNs();
  m_dueScratch.clear();
  for (std::size_t i = 0; i < m_calls.size(); ++i)
    if (!m_calls[i].cancelled && m_calls[i].due <= now) m_dueScratch.push_back(i);
  if (m_dueScratch.empty()) return;
  std::sort(m_dueScratch.begin(), m_dueScratch.end(), [&](std::size_t a, std::size_t b) {
    const Call& x = m_calls[a];
    const Call& y = m_calls[b];
    return x.due != y.due ? x.due < y.due : x.seq < y.seq;
  });
  // Indices stay valid through the pass: calls may be added while others run, but none is erased
  // before compact() (held off by the pass depth). References do not: the vector may grow.
  ++m_passDepth;
  for (std::size_t i : m_dueScratch) {
    Call& c = m_calls[i];
    if (c.cancelled) continue;
    if (!c.ownerAnchor->alive) {
      c.cancelled = true;
      m_dirty = true;
      continue;
    }
    Behaviour* owner = c.owner;
    const OpInfo* info = owner->type().findOperation(c.op);
    OpArg arg = c.arg;
    arg.obj = c.argObject.get();
    // All changes to the call are made before invoking, because the operation may schedule more
    // calls and move the vector, leaving `c` dangling. A one-shot is already cancelled by then, so
    // its operation can schedule itself again.
    if (c.interval > 0) {
      // Advances from the due time, not from now, so lateness does not accumulate. A call due at
      // 1.0 s with interval 0.5 s, reached at 2.2 s, runs once in this pass and becomes due at 1.5
      // s; later passes catch up.
      c.due += c.interval;
    } else {
      c.cancelled = true;
      m_dirty = true;
    }
    if (info) info->invoke(*owner, arg);
  }
  --m_passDepth;
  compact();
}

}  // namespace kb
