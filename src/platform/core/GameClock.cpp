/*
 * Turns real frame durations into scaled game time and a debt of fixed physics steps. beginFrame
 * adds to that debt once a frame; takePhysicsStep is then called until it returns false, each true
 * paying off one step.
 */
#include "platform/core/GameClock.h"

#include <cmath>

#include "platform/core/Log.h"

namespace kb {

namespace {
// Slack so that a frame time that is a float-rounded multiple of the step still owes the step.
constexpr Nanos kStepSlack = 1000;
// A stalled window must not make the simulation catch up for seconds.
constexpr Nanos kMaxFrameDelta = 250'000'000;
}  // namespace

float GameClock::frameTime() const {
  return static_cast<float>(toSeconds(m_inPhysics ? m_stepNs : m_deltaNs));
}

void GameClock::setPhysicsStep(float seconds) {
  // Negated range test, so NaN, which fails both comparisons, is refused too.
  if (!(seconds >= 0.0001f && seconds <= 1.0f)) {
    logWarning("TIME: physics step {} refused, keeping {}", seconds, physicsStep());
    return;
  }
  m_stepNs = toNanos(seconds);
}

void GameClock::setTimeScale(float scale) {
  if (!(scale >= 0.0f && scale <= kMaxTimeScale)) {
    logWarning("TIME: time scale {} refused, keeping {}", scale, m_timeScale);
    return;
  }
  m_timeScale = scale;
}

void GameClock::beginFrame(Nanos realDelta) {
  if (realDelta < 0) realDelta = 0;
  // Capped before either clock advances, so real time also loses what a stall lasted beyond 0.25
  // s.
  if (realDelta > kMaxFrameDelta) realDelta = kMaxFrameDelta;
  m_realDeltaNs = realDelta;
  m_deltaNs = m_held ? 0 : static_cast<Nanos>(std::llround(static_cast<double>(realDelta) * m_timeScale));
  m_gameNs += m_deltaNs;
  m_realNs += realDelta;
  m_accumulator += m_deltaNs;
  m_stepsThisFrame = 0;
  ++m_frameCount;
}

bool GameClock::takePhysicsStep() {
  if (m_held || m_timeScale <= 0.0f || m_accumulator + kStepSlack < m_stepNs) return false;
  if (m_stepsThisFrame >= kMaxPhysicsStepsPerFrame) {
    // At scale 100, a 0.25 s frame owes 1250 steps of 0.02 s: 20 run and 1230 are dropped.
    const std::int64_t owed = (m_accumulator + kStepSlack) / m_stepNs;
    if (m_droppedSteps == 0)
      logWarning("TIME: a frame owed {} more physics steps than the {} a frame may run; the time is dropped",
                 owed, kMaxPhysicsStepsPerFrame);
    m_droppedSteps += owed;
    m_accumulator = 0;
    return false;
  }
  ++m_stepsThisFrame;
  m_accumulator -= m_stepNs;
  // With 19,999,500 ns owed, the slack lets a 20,000,000 ns step run; the -500 left becomes 0.
  if (m_accumulator < 0) m_accumulator = 0;
  ++m_stepCount;
  return true;
}

}  // namespace kb
