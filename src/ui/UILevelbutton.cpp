/*
 * Turns one playable flag into both the button's look and its response to a click, which goes to
 * the current level selection only while the flag is set.
 */
#include "ui/UILevelbutton.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiText.h"
#include "ui/UILevelSelection.h"

KB_DEFINE_COMPONENT(UILevelbutton, "UILevelbutton")
void UILevelbutton::describe(kb::TypeBuilder<UILevelbutton>& t) {
  t.field("level", &UILevelbutton::level)
      .field("isEnable", &UILevelbutton::isEnable)
      .field("txtLevel", &UILevelbutton::txtLevel)
      .field("objLock", &UILevelbutton::objLock)
      .field("txtUnlock", &UILevelbutton::txtUnlock)
      .op("btnLevel_Click", &UILevelbutton::btnLevel_Click);
}

// Set level before calling this, since both texts are built from it and a later change does not
// refresh them. Locked level 8 shows no number and "WIN LEVEL 7".
void UILevelbutton::setPlayable(bool playable) {
  isEnable = playable;
  if (kb::SceneObject* lock = objLock.get()) lock->setActive(!playable);
  if (kb::UiText* t = txtLevel.get()) t->setText(playable ? std::to_string(level) : std::string());
  // Winning a level reaches the next one; level 1 is reached from the start.
  if (kb::UiText* t = txtUnlock.get())
    t->setText(!playable && level > 1 ? "WIN LEVEL " + std::to_string(level - 1) : std::string());
}

void UILevelbutton::btnLevel_Click() {
  if (!isEnable) return;
  UILevelSelection* selection = UILevelSelection::instance.get();
  if (!selection) {
    kb::logError("UILevelbutton: level {} clicked outside a level selection; nothing loads", level);
    return;
  }
  // The result can be dropped: false only means a level is already starting, and this click then
  // has nothing to do.
  selection->StartLevel(level);
}
