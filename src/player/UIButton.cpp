/*
 * Turns presses into combat events and keeps `pressed` for the defend flag. The pointer handlers
 * raise the event before they change `pressed`; onFrame then passes the state on each frame.
 */
#include "player/UIButton.h"

#include "platform/core/Reflect.h"
#include "player/InputManager.h"

KB_DEFINE_COMPONENT(UIButton, "UIButton")

void UIButton::describe(kb::TypeBuilder<UIButton>& t) {
  t.field("actionDown", &UIButton::actionDown)
      .field("actionUp", &UIButton::actionUp)
      .field("updateEveryFrame", &UIButton::updateEveryFrame)
      .field("pressed", &UIButton::pressed);
}

void UIButton::onPointerDown(const TouchPointerEvent&) {
  InputManager::CombatInputEvent(actionDown);
  pressed = true;
}

void UIButton::onPointerUp(const TouchPointerEvent&) {
  InputManager::CombatInputEvent(actionUp);
  pressed = false;
}

void UIButton::onFrame() {
  if (updateEveryFrame) InputManager::setDefendHeld(InputManager::kDefendTouchButton, pressed);
}

// After disabling, onFrame no longer updates the touch button's defend state, so a held one is
// released here.
void UIButton::onDisable() {
  if (updateEveryFrame && InputManager::devicePassesMerged())
    InputManager::setDefendHeld(InputManager::kDefendTouchButton, false);
}
