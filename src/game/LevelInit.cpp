/*
 * Prepares a scene when the component is created. It first applies the loaded settings to the
 * clock, then clones each requested shared object that the world does not already have, and last
 * shows the start menu. The menu step follows the UI clone because it needs a screen manager,
 * which that clone may supply.
 */
#include "game/LevelInit.h"

#include "audio/AudioPlayer.h"
#include "camera/CameraFollow.h"
#include "game/GameManager.h"
#include "game/GameSettings.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "player/IScreenManager.h"
#include "player/InputManager.h"

KB_DEFINE_COMPONENT(LevelInit, "LevelInit")
void LevelInit::describe(kb::TypeBuilder<LevelInit>& t) {
  t.field("showMenuAtStart", &LevelInit::showMenuAtStart)
      .field("createUI", &LevelInit::createUI)
      .field("createInputManager", &LevelInit::createInputManager)
      .field("createAudioPlayer", &LevelInit::createAudioPlayer)
      .field("createGameCamera", &LevelInit::createGameCamera);
}

namespace {
void cloneAtOrigin(kb::World& w, std::string_view templateName) {
  kb::SceneObject* o = kb::Content::of(w).instantiate(templateName);
  // Replaces whatever placement the template had; when no object comes back there is nothing to
  // place.
  if (o) o->transform().setPositionAndRotation(kb::Vec3(0.0f), kb::identityQuat());
}
}  // namespace

void LevelInit::onCreate() {
  settings = kb::Content::of(world()).loadData<GameSettings>("GameSettings");
  if (settings) {
    world().clock().setTimeScale(settings->timeScale);
    world().clock().setTargetFrameRate(settings->framerate);
  }
  // The flag asks for the object to exist, not for a new one: one already in the world is kept.
  if (createAudioPlayer && !world().findComponent<AudioPlayer>()) cloneAtOrigin(world(), "AudioPlayer");
  if (createInputManager && !world().findComponent<InputManager>()) cloneAtOrigin(world(), "InputManager");
  if (createUI && !GameManager::findScreenManager(world())) cloneAtOrigin(world(), "UI");
  if (createGameCamera && !world().findComponent<CameraFollow>()) cloneAtOrigin(world(), "GameCamera");
  if (showMenuAtStart.empty()) return;
  // The cast gives null both for no manager and for one that is no IScreenManager, so both end in
  // the warning.
  auto* screens = dynamic_cast<IScreenManager*>(GameManager::findScreenManager(world()));
  if (screens)
    screens->ShowMenu(showMenuAtStart, true);
  else
    kb::logWarning("LevelInit: no screen manager to show the menu '{}'", showMenuAtStart);
}
