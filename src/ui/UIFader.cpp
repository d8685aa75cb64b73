/*
 * Runs each fade as a routine that moves one image's alpha frame by frame, so a request returns at
 * once and the change follows later.
 */
#include "ui/UIFader.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiImage.h"

KB_DEFINE_COMPONENT(UIFader, "UIFader")
void UIFader::describe(kb::TypeBuilder<UIFader>& t) {
  t.field("img", &UIFader::img).op("FadeIn", &UIFader::FadeIn).op("FadeOut", &UIFader::FadeOut);
}

void UIFader::Fade(FADE fadeDir, float fadeDuration, float StartDelay) {
  if (!img) return;
  if (fadeDir != FADE::FadeIn && fadeDir != FADE::FadeOut) return;
  startRoutine(fadeRoutine(fadeDir, fadeDuration, StartDelay));
}

kb::Routine UIFader::fadeRoutine(FADE dir, float duration, float delay) {
  const bool out = dir == FADE::FadeOut;
  const float from = out ? 0.0f : 1.0f;
  const float to = out ? 1.0f : 0.0f;
  co_await kb::seconds(delay);
  kb::UiImage* image = img.get();
  if (!image) co_return;
  image->setEnabled(true);
  image->color.a = from;
  // A zero or negative duration jumps to the end rather than dividing by it.
  for (float t = 0.0f; t < 1.0f && duration > 0.0f;) {
    // The image can disappear during a wait, so the reference is resolved again before each write.
    if (!(image = img.get())) co_return;
    image->color.a = from + (to - from) * t;
    t += world().clock().frameTime() / duration;
    co_await kb::nextFrame();
  }
  if (!(image = img.get())) co_return;
  // The loop ends without writing its last step: with duration 1 and frames of 0.4, it writes at t
  // 0, 0.4 and 0.8, then stops at 1.2. This sets the exact end value.
  image->color.a = to;
  image->setEnabled(out);
}

bool UIFader::busy() const {
  if (runningRoutineCount() > 0) return true;
  const kb::UiImage* image = img.get();
  return image && image->enabled() && image->object().activeInHierarchy() && image->color.a > 0.01f;
}
