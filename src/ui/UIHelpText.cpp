/*
 * Shows the key help for a while, then slides it away. The first frame fills in remapped keys and
 * starts the hide routine, while onFrame keeps checking the input mode and can remove the object
 * before the routine ends.
 */
#include "ui/UIHelpText.h"

#include <algorithm>

#include "combat/MathUtilities.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "player/FighterKeys.h"
#include "player/InputManager.h"

KB_DEFINE_COMPONENT(UIHelpText, "UIHelpText")
void UIHelpText::describe(kb::TypeBuilder<UIHelpText>& t) {
  t.field("MenuDisplayTime", &UIHelpText::MenuDisplayTime)
      .field("LerpTime", &UIHelpText::LerpTime)
      .field("DestroyOnFinish", &UIHelpText::DestroyOnFinish)
      .field("helpText", &UIHelpText::helpText);
}

void UIHelpText::onFirstFrame() {
  inputmanager = world().findComponent<InputManager>();
  if (kb::UiText* t = helpText.get(); t && !FighterKeys::remaps().empty())
    t->setText(FighterKeys::helpLine());
  startRoutine(hide(MenuDisplayTime));
  // Checks the input mode right away, so touch-only play need not wait for a later frame.
  onFrame();
}

void UIHelpText::onFrame() {
  // The input manager keeps the keys on beside the touch controls where a keyboard is present (a
  // desktop, a touchscreen laptop): there the keyboard help still serves.
  InputManager* im = inputmanager.get();
  if (im && im->UseTouchScreenInput && !im->UseKeyboardInput) world().destroy(object());
}

kb::Routine UIHelpText::hide(float delay) {
  co_await kb::seconds(delay);
  kb::UiRect* rect = object().getComponent<kb::UiRect>();
  if (!rect) co_return;
  // Read after the delay, so the slide starts from wherever the layout has put the help by then.
  const kb::Vec2 start = rect->anchoredPosition;
  const kb::Vec2 end{start.x, start.y + rect->size.y};
  for (float t = 0.0f;;) {
    if (t >= 1.0f) {
      if (DestroyOnFinish) world().destroy(object());
      co_return;
    }
    const float s = std::clamp(MathUtilities::CoSinLerp(0.0f, 1.0f, t), 0.0f, 1.0f);
    rect->anchoredPosition = start + (end - start) * s;
    // Progress runs from 0 to 1: with LerpTime 2, a frame of 0.02 seconds adds 0.01. A LerpTime of
    // zero or less adds 1 at once, which avoids the division and ends the slide on the next frame.
    t += LerpTime > 0.0f ? world().clock().frameTime() / LerpTime : 1.0f;
    co_await kb::nextFrame();
  }
}
