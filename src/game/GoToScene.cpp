/*
 * Carries out the actions that buttons bind to by name. Loads by name, by index and of the active
 * scene go through startLoad, which lets one through at a time and starts a routine that waits,
 * picks the music and calls the loader. The next-scene action calls the loader directly. Sound
 * actions forward to the shared SoundManager and do nothing while there is none.
 */
#include "game/GoToScene.h"

#include "audio/SoundManager.h"
#include "game/AdLinks.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

kb::Ref<GoToScene> GoToScene::instance;

KB_DEFINE_COMPONENT(GoToScene, "GoToScene")
void GoToScene::describe(kb::TypeBuilder<GoToScene>& t) {
  // loadTheScene is overloaded, so each cast picks one form, and the two forms need different
  // bound names.
  t.op("loadTheScene", static_cast<void (GoToScene::*)(const std::string&)>(&GoToScene::loadTheScene))
      .op("loadTheSceneIndex", static_cast<void (GoToScene::*)(int)>(&GoToScene::loadTheScene))
      .op("OnClick_ResetScene", &GoToScene::OnClick_ResetScene)
      .op("OnClick_NextScene", &GoToScene::OnClick_NextScene)
      .op("Set_timeScale", &GoToScene::Set_timeScale)
      .op("Toggle_Music", &GoToScene::Toggle_Music)
      .op("PlaySound_Button", &GoToScene::PlaySound_Button)
      .op("PlaySoundMenu", &GoToScene::PlaySoundMenu)
      .op("PlaySoundCharSelect", &GoToScene::PlaySoundCharSelect)
      .op("PlaySoundButtonStart", &GoToScene::PlaySoundButtonStart)
      .op("PlaySoundTab", &GoToScene::PlaySoundTab)
      .op("OnClick_ShowPopup", &GoToScene::OnClick_ShowPopup);
}

void GoToScene::onCreate() { instance = this; }

void GoToScene::loadTheScene(const std::string& _scene) {
  // Set ahead of the pending check in startLoad, so the clock returns to 1 even when the load
  // itself is ignored.
  world().clock().setTimeScale(1.0f);
  startLoad(_scene, -1);
}

void GoToScene::loadTheScene(int _indexScene) {
  world().clock().setTimeScale(1.0f);
  // The empty name is the signal that the index decides.
  startLoad("", _indexScene);
}

void GoToScene::OnClick_ResetScene() {
  world().clock().setTimeScale(1.0f);
  PlaySound_Button();
  startLoad(kb::activeSceneName(world()), -1);
}

void GoToScene::startLoad(std::string name, int index) {
  // A double click on a load button would otherwise load the scene twice.
  if (m_pending) return;
  // Stays set after an accepted load; only a refused one clears it.
  m_pending = true;
  startRoutine(Delay_loadTheScene(std::move(name), index, kLoadDelay));
}

// Takes the name by value because the coroutine outlives the caller's string; a reference could
// dangle after the wait.
kb::Routine GoToScene::Delay_loadTheScene(std::string name, int index, float seconds) {
  co_await kb::seconds(seconds);
  kb::SceneLoader& loader = kb::SceneLoader::of(world());
  // A name is turned into its build index as well, so loads by name get the same music test.
  const int target = name.empty() ? index : loader.buildIndexOf(name);
  // The start-up scene and the menu have the menu music; coming back from a level switches to it.
  if (target == 0 || target == 1) PlaySoundMenu();
  const bool ok = name.empty() ? kb::loadBuildIndex(world(), index) : kb::loadScene(world(), name);
  if (!ok) m_pending = false;  // refused (logged); the buttons work again
}

void GoToScene::OnClick_NextScene() {
  const int next = kb::activeSceneBuildIndex(world()) + 1;
  // From index 0 upward the next index is at least 1, so 0 needs no test here.
  if (next == 1) PlaySoundMenu();
  kb::loadBuildIndex(world(), next);
}

void GoToScene::Set_timeScale(float scale) { world().clock().setTimeScale(scale); }

void GoToScene::Toggle_Music(bool _isEnable) {
  SoundManager* s = SoundManager::instance.get();
  if (!s) return;
  kb::AudioSource* music = s->MusicSource.get();
  if (!music) {
    kb::logWarning("GoToScene: the sound manager has no music source to {}", _isEnable ? "start" : "stop");
    return;
  }
  if (_isEnable)
    music->play();
  else
    music->stop();
}

void GoToScene::PlaySound_Button() {
  if (SoundManager* s = SoundManager::instance.get()) s->soundButton();
}
void GoToScene::PlaySoundMenu() {
  if (SoundManager* s = SoundManager::instance.get()) s->PlaySoundMenu();
}
void GoToScene::PlaySoundCharSelect() {
  if (SoundManager* s = SoundManager::instance.get()) s->soundCharSelect();
}
void GoToScene::PlaySoundButtonStart() {
  if (SoundManager* s = SoundManager::instance.get()) s->soundButtonStart();
}
void GoToScene::PlaySoundTab() {
  if (SoundManager* s = SoundManager::instance.get()) s->soundTab();
}

void GoToScene::OnClick_ShowPopup() {
  kb::logInfo("OnClick_ShowPopup");
  // Published before the controller is looked for, so the request is traced even when no ad
  // follows.
  world().trace().publish("interstitialRequested", true);
  // The ad controller is made by the first level; a menu reached before any level has none yet.
  if (AdLinks::showNormalAd)
    AdLinks::ShowNormalAd();
  else
    kb::logInfo("GoToScene: no ad controller yet; no interstitial");
}
