#pragma once
// CamSlowMotionDelay: slow motion for a number of real seconds. It lowers the global time scale to
// `slowMotionTimeScale` and then sets it back to the level's time scale (the "GameSettings" asset's,
// or 1). A new slow motion replaces a running one and counts its seconds afresh.
//
// The time scale is never left slowed: a slow motion cut short (the camera switched off, the scene
// changed) restores it at once. It only restores what it set itself: when something else changed the
// time scale meanwhile (the pause panel froze the game, a button set it back to 1), that value stays.

#include "platform/core/Behaviour.h"

class CamSlowMotionDelay : public kb::Behaviour {
  KB_COMPONENT(CamSlowMotionDelay, kb::Behaviour)
 public:
  float slowMotionTimeScale = 0.2f;  ///< global time scale during slow motion

  /// Slow motion for `duration` real seconds.
  void StartSlowMotionDelay(float duration);
  /// True while a slow motion runs.
  bool isSlowMotionRunning() const { return m_running; }
  /// The time scale a slow motion goes back to: the level's ("GameSettings"), or 1 without the asset.
  float normalTimeScale();

  void onDisable() override;

 private:
  kb::Routine slowMotion(float duration);
  void restore();
  kb::RoutineId m_routine = 0;
  bool m_running = false;
  float m_slowScale = 0.0f;  // what this slow motion set, as the clock holds it
};
