/*
 * Treats the direct children of this object as screens and switches them on or off by object name.
 * Children that share a name are switched together.
 */
#include "game/BasicScreenManager.h"

#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(BasicScreenManager, "BasicScreenManager")
void BasicScreenManager::describe(kb::TypeBuilder<BasicScreenManager>& t) {
  t.op("DisableAllScreens", &BasicScreenManager::DisableAllScreens)
      .op("btnResetGame", &BasicScreenManager::btnResetGame);
}

void BasicScreenManager::ShowMenu(const std::string& name, bool disableAllScreens) {
  if (disableAllScreens) DisableAllScreens();
  bool found = false;
  for (kb::Transform* child : transform().children())
    if (child->object().name() == name) {
      child->object().setActive(true);
      found = true;
    }
  // With disableAllScreens set, an unknown name still leaves every screen hidden; lastShown keeps
  // its earlier value and nothing is published.
  if (!found) {
    kb::logWarning("no menu found with name: {}", name);
    return;
  }
  m_lastShown = name;
  world().trace().publish("screenShown", name);
}

void BasicScreenManager::CloseMenu(const std::string& name) {
  for (kb::Transform* child : transform().children())
    if (child->object().name() == name) child->object().setActive(false);
}

void BasicScreenManager::DisableAllScreens() {
  for (kb::Transform* child : transform().children()) child->object().setActive(false);
}

void BasicScreenManager::btnResetGame() {
  // The time scale goes back to normal first, so a slowed or paused clock does not carry over into
  // the reloaded scene.
  world().clock().setTimeScale(1.0f);
  kb::loadScene(world(), world().sceneName());
}
