/*
 * On its first frame it writes the current level into the text on its own object, if there is one,
 * and schedules the root object for delayed removal.
 */
#include "ui/txtLevel_Control.h"

#include "game/GLOBAL_VALUE.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiText.h"

KB_DEFINE_COMPONENT(txtLevel_Control, "txtLevel_Control")
void txtLevel_Control::describe(kb::TypeBuilder<txtLevel_Control>&) {}

void txtLevel_Control::onFirstFrame() {
  if (auto* text = object().getComponent<kb::UiText>())
    text->setText("LEVEL : " + std::to_string(GLOBAL_VALUE::currentLevel()));
  // The caption is the root of its own little canvas.
  world().destroy(transform().root().object(), kLifetime);
}
