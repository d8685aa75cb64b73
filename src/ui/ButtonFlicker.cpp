/*
 * Blinks a label by switching it on and off with the sign of a sine of game time, in a routine
 * that runs frame by frame. The label is looked up again at each step because it may go away
 * meanwhile.
 */
#include "ui/ButtonFlicker.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiText.h"

KB_DEFINE_COMPONENT(ButtonFlicker, "ButtonFlicker")
void ButtonFlicker::describe(kb::TypeBuilder<ButtonFlicker>& t) {
  t.field("buttonText", &ButtonFlicker::buttonText)
      .field("flickerSpeed", &ButtonFlicker::flickerSpeed)
      .field("flickerDuration", &ButtonFlicker::flickerDuration)
      .op("StartButtonFlicker", &ButtonFlicker::StartButtonFlicker);
}

void ButtonFlicker::StartButtonFlicker() {
  if (isActiveAndEnabled()) startRoutine(flicker());
}

kb::Routine ButtonFlicker::flicker() {
  for (float t = 0.0f; t < flickerDuration;) {
    // At speed 40 a full blink lasts 2π/40, about 0.16 s, so one second shows about six.
    if (kb::UiText* label = buttonText.get())
      label->setEnabled(std::sin(static_cast<float>(world().clock().gameTime()) * flickerSpeed) > 0.0f);
    t += world().clock().frameTime();
    co_await kb::nextFrame();
  }
  if (kb::UiText* label = buttonText.get()) label->setEnabled(true);
}

// Disabling may fall in a dark half of the blink, so the label is switched on here too.
void ButtonFlicker::onDisable() {
  if (kb::UiText* label = buttonText.get()) label->setEnabled(true);
}
