/*
 * Decides on its first frame whether to stay, then measures in an endless routine. Each round
 * notes the frame count and real time, waits, and shows frames divided by the real time passed, so
 * the figure is an average over the interval and not the speed of a single frame.
 */
#include "ui/FPSCounter.h"

#include <cmath>

#include "game/GameSettings.h"
#include "platform/content/Content.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiText.h"

KB_DEFINE_COMPONENT(FPSCounter, "FPSCounter")
void FPSCounter::describe(kb::TypeBuilder<FPSCounter>& t) { t.field("frequency", &FPSCounter::frequency); }

void FPSCounter::onFirstFrame() {
  text = object().getComponent<kb::UiText>();
  auto settings = kb::Content::of(world()).loadData<GameSettings>("GameSettings");
  if (!forceShow && (!settings || !settings->showFPSCounter)) {
    world().destroy(object());
    return;
  }
  if (kb::UiText* label = text.get()) label->setEnabled(true);
  startRoutine(measure());
}

kb::Routine FPSCounter::measure() {
  for (;;) {
    const auto frames = world().clock().frameCount();
    const double start = world().clock().realTime();
    // A zero interval would measure nothing and spin; wait at least a frame.
    if (frequency > 0.0f)
      co_await kb::seconds(frequency);
    else
      co_await kb::nextFrame();
    const double elapsed = world().clock().realTime() - start;
    // 30 frames in 0.5 real seconds give 60. If no real time has passed, the last rate stays,
    // which avoids dividing by zero.
    if (elapsed > 0.0)
      FramesPerSec =
          static_cast<int>(std::lround(static_cast<double>(world().clock().frameCount() - frames) / elapsed));
    if (kb::UiText* label = text.get()) label->setText("FPS:" + std::to_string(FramesPerSec));
  }
}
