#pragma once
// Game time, kept in integer nanoseconds so sums of frame times never drift (ten 0.1 s frames are 1 s).

#include <cstdint>

namespace kb {

using Nanos = std::int64_t;
inline constexpr Nanos kNanosPerSecond = 1'000'000'000;
/// Seconds to nanoseconds, rounded; saturates at about ±292 years and gives 0 for NaN, so no input
/// reaches the undefined float-to-integer cast.
inline Nanos toNanos(double seconds) {
  const double ns = seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5);
  if (!(ns == ns)) return 0;
  if (ns >= 9.2e18) return static_cast<Nanos>(9'200'000'000'000'000'000);
  if (ns <= -9.2e18) return -static_cast<Nanos>(9'200'000'000'000'000'000);
  return static_cast<Nanos>(ns);
}
inline double toSeconds(Nanos ns) { return static_cast<double>(ns) / 1e9; }

/// The clock of one world. Game time advances by frame time × time scale; real time does not scale.
class GameClock {
 public:
  /// Game seconds since start-up.
  double gameTime() const { return toSeconds(m_gameNs); }
  Nanos gameTimeNs() const { return m_gameNs; }
  /// Game seconds of this frame (scaled); during a physics step, the fixed step.
  float frameTime() const;
  /// Unscaled seconds of this frame.
  float realFrameTime() const { return static_cast<float>(toSeconds(m_realDeltaNs)); }
  /// Real seconds since start-up (unaffected by the time scale; fixed-rate in headless runs).
  double realTime() const { return toSeconds(m_realNs); }
  Nanos realTimeNs() const { return m_realNs; }
  /// Fixed physics step in seconds (default 0.02); steps outside [0.0001, 1] s are refused.
  float physicsStep() const { return static_cast<float>(toSeconds(m_stepNs)); }
  Nanos physicsStepNs() const { return m_stepNs; }
  void setPhysicsStep(float seconds);
  /// Global time scale; 0 freezes game-time waits and physics steps. Values that are negative, not
  /// finite or above kMaxTimeScale are refused with a warning.
  float timeScale() const { return m_timeScale; }
  void setTimeScale(float scale);
  static constexpr float kMaxTimeScale = 100.0f;
  /// Most physics steps one frame runs. Time owed beyond them is dropped (counted below), as fixed-step
  /// loops do, so a slow step or a huge time scale cannot make each frame slower than the last. Twenty
  /// covers a 1/60 s frame at 1000 steps a second and a 0.25 s stall at the default step.
  static constexpr int kMaxPhysicsStepsPerFrame = 20;
  /// Physics steps owed but dropped because of the cap, since start-up.
  std::int64_t droppedPhysicsSteps() const { return m_droppedSteps; }
  /// Frames begun since start-up (the first frame is 1).
  std::int64_t frameCount() const { return m_frameCount; }
  /// Physics steps run since start-up.
  std::int64_t physicsStepCount() const { return m_stepCount; }
  /// Desired frames per second for windowed runs (-1: as fast as vsync allows).
  int targetFrameRate() const { return m_targetFrameRate; }
  void setTargetFrameRate(int fps) { m_targetFrameRate = fps; }
  bool inPhysicsStep() const { return m_inPhysics; }
  /// While held, game time stands still whatever the time scale: frames begun have no game time and
  /// no physics step is taken (time already owed waits for the hold to end). Real time goes on. The
  /// hold is the world's (World::setHeld); the time scale is the game's own and is left as it is.
  bool held() const { return m_held; }
  void setHeld(bool held) { m_held = held; }

  // Driven by the frame loop.
  void beginFrame(Nanos realDelta);
  /// True while another physics step is owed; consumes it.
  bool takePhysicsStep();
  void setInPhysicsStep(bool on) { m_inPhysics = on; }

 private:
  Nanos m_gameNs = 0;
  Nanos m_realNs = 0;
  Nanos m_deltaNs = 0;
  Nanos m_realDeltaNs = 0;
  Nanos m_stepNs = 20'000'000;
  Nanos m_accumulator = 0;
  float m_timeScale = 1.0f;
  std::int64_t m_frameCount = 0;
  std::int64_t m_stepCount = 0;
  std::int64_t m_droppedSteps = 0;
  int m_stepsThisFrame = 0;
  int m_targetFrameRate = 60;
  bool m_inPhysics = false;
  bool m_held = false;
};

}  // namespace kb
