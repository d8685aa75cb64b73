/*
 * Runs each pulse as a countdown: t falls from 1 to 0 and the opacity is read from alphaCurve at 1
 * - t. Activating and deactivating only set the flag and the start time. onFrame does the rest: it
 * advances the running pulse, then starts the next one if the flag is still on.
 */
#include "ui/HandPointer.h"

#include "combat/GameLinks.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiImage.h"

KB_DEFINE_COMPONENT(HandPointer, "HandPointer")
void HandPointer::describe(kb::TypeBuilder<HandPointer>& t) {
  t.field("sprite", &HandPointer::sprite)
      .field("speed", &HandPointer::speed)
      .field("delayBeforeStart", &HandPointer::delayBeforeStart)
      .field("sfx", &HandPointer::sfx)
      .field("alphaCurve", &HandPointer::alphaCurve);
  t.op("ActivateHandPointer", &HandPointer::ActivateHandPointer)
      .op("DeActivateHandPointer", &HandPointer::DeActivateHandPointer);
}

void HandPointer::onCreate() {
  if (kb::UiImage* image = sprite.get()) image->setEnabled(false);
}

void HandPointer::ActivateHandPointer() {
  HandActive = true;
  startTime = static_cast<float>(world().clock().gameTime()) + delayBeforeStart;
}

void HandPointer::DeActivateHandPointer() { HandActive = false; }

float HandPointer::alphaAt(float time) const {
  // Keys must be in ascending time. With the default keys, time 0.1 lies between (0, 0) and (0.2,
  // 1) and gives 0.5.
  if (alphaCurve.empty()) return 1.0f;
  if (time <= alphaCurve.front().x) return alphaCurve.front().y;
  for (std::size_t i = 1; i < alphaCurve.size(); ++i) {
    const kb::Vec2 a = alphaCurve[i - 1], b = alphaCurve[i];
    if (time <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (time - a.x) / (b.x - a.x) : b.y;
  }
  return alphaCurve.back().y;
}

void HandPointer::onFrame() {
  kb::UiImage* image = sprite.get();
  const float now = static_cast<float>(world().clock().gameTime());
  if (t > 0.0f && now > startTime) {
    // At the default speed of 0.8 a pulse lasts 1.25 s. The last step can take t below 0; alphaAt
    // then holds the last key's value.
    t -= world().clock().frameTime() * speed;
    if (image) {
      image->setEnabled(true);
      image->color = kb::Color(1, 1, 1, alphaAt(1.0f - t));
    }
  } else if (image) {
    image->setEnabled(false);
  }
  // Tested after the countdown, so a pulse that has just ended is followed by the next in the same
  // frame.
  if (HandActive && t <= 0.0f && now > startTime) {
    t = 1.0f;
    if (!sfx.empty()) GameLinks::PlaySFX(sfx);
  }
}
