#pragma once
// Timed routines as C++20 coroutines.
//
//   kb::Routine Spinner::Delay_Stop(float t) {
//     co_await kb::seconds(t);        // game seconds (frozen at time scale 0)
//     co_await kb::nextFrame();
//     co_await kb::nextPhysicsStep();
//     co_await kb::realSeconds(0.5f); // unscaled
//     co_await OtherRoutine();        // nested: runs to its end first
//   }
//   startRoutine(Delay_Stop(2.0f));
//
// A routine is started on a behaviour and runs only while that behaviour exists and is enabled; it can
// also be bound to a subject object, and then ends when that object is destroyed. Never write a lambda
// coroutine with captures (the captures die with the lambda): pass values as parameters.

#include <coroutine>
#include <cstdint>
#include <exception>

#include "platform/core/GameClock.h"

namespace kb {

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (m_handle) m_handle.destroy();
      m_handle = o.m_handle;
      o.m_handle = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (m_handle) m_handle.destroy();
  }

  bool valid() const { return static_cast<bool>(m_handle); }
  bool done() const { return !m_handle || m_handle.done(); }
  Handle handle() const { return m_handle; }

  // Awaiting a routine from another runs it as a nested routine.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    m_handle.promise().continuation = parent;
    return m_handle;
  }
  void await_resume() const noexcept {}

 private:
  Handle m_handle;
};

enum class WaitKind { None, Frame, PhysicsStep, GameTime, RealTime };

/// Awaitable returned by the wait functions below.
struct Wait {
  WaitKind kind;
  Nanos duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const noexcept;
  void await_resume() const noexcept {}
};

/// Resumes in the next frame's routine phase.
inline Wait nextFrame() { return {WaitKind::Frame, 0}; }
/// Resumes right after the next physics step.
inline Wait nextPhysicsStep() { return {WaitKind::PhysicsStep, 0}; }
/// Resumes once `s` game seconds have passed (never in the frame it started waiting).
inline Wait seconds(float s) { return {WaitKind::GameTime, toNanos(s < 0 ? 0.0 : s)}; }
/// Resumes once `s` real (unscaled) seconds have passed.
inline Wait realSeconds(float s) { return {WaitKind::RealTime, toNanos(s < 0 ? 0.0 : s)}; }

/// Identifies a started routine, for stopping it. 0 is no routine.
using RoutineId = std::uint64_t;

}  // namespace kb
