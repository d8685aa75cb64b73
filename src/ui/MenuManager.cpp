/*
 * Prepares the menu scene on its first frame: it removes an object tagged "UI" if there is one,
 * takes the level data from Master and has UIManager show the first screen. TurnOffMusic stands
 * apart from this and is registered as an operation that can be called by name.
 */
#include "ui/MenuManager.h"

#include "game/Master.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "ui/UIManager.h"

KB_DEFINE_COMPONENT(MenuManager, "MenuManager")
void MenuManager::describe(kb::TypeBuilder<MenuManager>& t) {
  t.field("posPanel_Menu", &MenuManager::posPanel_Menu)
      .field("showMenuAtStart", &MenuManager::showMenuAtStart)
      .op("TurnOffMusic", &MenuManager::TurnOffMusic);
}

void MenuManager::onFirstFrame() {
  // The tag marks a level's canvas; the menu's own screen manager is not tagged and stays.
  if (kb::SceneObject* ui = world().findWithTag("UI")) world().destroyNow(*ui);
  // Without a Master, myLevelData stays null, so its users must check it.
  if (Master* m = Master::instance.get()) myLevelData = m->myLevelData;
  if (showMenuAtStart.empty()) return;
  // A missing screen manager only costs the first screen: it is logged and the scene carries on.
  if (UIManager* screens = UIManager::instance.get())
    screens->ShowMenu(showMenuAtStart, true);
  else
    kb::logWarning("MenuManager: no screen manager to show '{}'", showMenuAtStart);
}

void MenuManager::TurnOffMusic() {
  if (kb::SceneObject* music = world().findObject("Music"))
    if (auto* source = music->getComponent<kb::AudioSource>()) source->stop();
}
