#include "ui/MenuManager.h"

#include "game/Master.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(MenuManager, "MenuManager")
void MenuManager::describe(kb::TypeBuilder<MenuManager>& t) {
  t.field("posPanel_Menu", &MenuManager::posPanel_Menu).op("TurnOffMusic", &MenuManager::TurnOffMusic);
}

void MenuManager::onFirstFrame() {
  if (kb::SceneObject* ui = world().findWithTag("UI")) world().destroyNow(*ui);
  if (Master* m = Master::instance.get()) myLevelData = m->myLevelData;
}

void MenuManager::TurnOffMusic() {
  if (kb::SceneObject* music = world().findObject("Music"))
    if (auto* source = music->getComponent<kb::AudioSource>()) source->stop();
}
