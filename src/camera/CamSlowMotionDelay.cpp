/*
 * Lowers the world clock's time scale and lets a routine wait in real time before raising it
 * again. The wait must use real time, because game time itself runs slower meanwhile. The
 * routine's end and onDisable both go through restore, and m_running tells onDisable whether
 * anything is left to undo.
 */
#include "camera/CamSlowMotionDelay.h"

#include "game/GameSettings.h"
#include "platform/content/Content.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(CamSlowMotionDelay, "CamSlowMotionDelay")

void CamSlowMotionDelay::describe(kb::TypeBuilder<CamSlowMotionDelay>& t) {
  t.field("slowMotionTimeScale", &CamSlowMotionDelay::slowMotionTimeScale);
  t.op("StartSlowMotionDelay", &CamSlowMotionDelay::StartSlowMotionDelay);
}

void CamSlowMotionDelay::StartSlowMotionDelay(float duration) {
  if (!isActiveAndEnabled()) return;
  // The running one's restore step is dropped: the new one restores when it ends.
  if (m_routine) stopRoutine(m_routine);
  m_routine = 0;
  kb::GameClock& clock = world().clock();
  clock.setTimeScale(slowMotionTimeScale);
  // Read back from the clock rather than copied from the field, so the exact float comparison in
  // restore matches whatever value the clock kept.
  m_slowScale = clock.timeScale();
  m_running = true;
  m_routine = startRoutine(slowMotion(duration));
}

kb::Routine CamSlowMotionDelay::slowMotion(float duration) {
  // Whole nanoseconds with a microsecond of slack, so 90 frames of 1/60 s make 1.5 s.
  const kb::Nanos start = world().clock().realTimeNs(), length = kb::toNanos(duration) - 1000;
  while (world().clock().realTimeNs() - start < length) co_await kb::nextFrame();
  restore();
  m_routine = 0;
}

void CamSlowMotionDelay::onDisable() {
  // The id is forgotten so that a later start does not try to stop a routine from before the
  // disable.
  m_routine = 0;
  if (m_running) restore();
}

void CamSlowMotionDelay::restore() {
  m_running = false;
  kb::GameClock& clock = world().clock();
  if (clock.timeScale() == m_slowScale) clock.setTimeScale(normalTimeScale());
}

float CamSlowMotionDelay::normalTimeScale() {
  const std::shared_ptr<GameSettings> settings =
      kb::Content::of(world()).loadData<GameSettings>("GameSettings");
  return settings ? settings->timeScale : 1.0f;
}
