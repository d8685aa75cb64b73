/*
 * One coroutine, started on the first frame, waits and then sets the graphics' visibility every
 * frame from the sign of a sine over game time. Its progress p runs from 0 to 1 and eases the rate
 * from the start speed to the end speed.
 */
#include "world/FlickerEffect.h"

#include <cmath>

#include "combat/MathUtilities.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(FlickerEffect, "FlickerEffect")

void FlickerEffect::describe(kb::TypeBuilder<FlickerEffect>& t) {
  t.field("pauzeBeforeStart", &FlickerEffect::pauzeBeforeStart)
      .field("flickerSpeedStart", &FlickerEffect::flickerSpeedStart)
      .field("flickerSpeedEnd", &FlickerEffect::flickerSpeedEnd)
      .field("Duration", &FlickerEffect::Duration)
      .field("DestroyOnFinish", &FlickerEffect::DestroyOnFinish)
      .field("GFX", &FlickerEffect::GFX);
}

void FlickerEffect::showAll(bool visible) {
  for (auto& g : GFX)
    if (kb::SceneObject* o = g.get()) o->setActive(visible);
}

kb::Routine FlickerEffect::Flicker() {
  co_await kb::seconds(pauzeBeforeStart);
  float p = 0.0f;
  while (p < 1.0f) {
    const float e = MathUtilities::Coserp(0.0f, 1.0f, p);
    const float rate = flickerSpeedStart + (flickerSpeedEnd - flickerSpeedStart) * e;
    // The rate is in radians per second: held at 15, one on and off cycle would last about 0.42
    // seconds.
    showAll(std::sin(rate * static_cast<float>(world().clock().gameTime())) > 0.0f);
    // A zero or negative duration has nothing to blink through.
    p = Duration > 0.0f ? p + world().clock().frameTime() / Duration : 1.0f;
    co_await kb::nextFrame();
  }
  showAll(false);
  if (DestroyOnFinish) world().destroy(object());
}
