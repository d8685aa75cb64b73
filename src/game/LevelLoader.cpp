/*
 * Loads a scene in the background and shows the progress on a slider and a text. Both Loadlevel
 * forms switch on the loading screen, request the load and hand it to begin, which shows the first
 * value and starts a routine that polls the load once per frame. The engine's progress passes
 * through displayProgress, and for the text also percentText, on its way to the display.
 */
#include "game/LevelLoader.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"

KB_DEFINE_COMPONENT(LevelLoader, "LevelLoader")
void LevelLoader::describe(kb::TypeBuilder<LevelLoader>& t) {
  t.field("SceneID_Load", &LevelLoader::SceneID_Load)
      .field("loadingScreen", &LevelLoader::loadingScreen)
      .field("slider_progress", &LevelLoader::slider_progress)
      .field("txtProgress", &LevelLoader::txtProgress)
      .op("Loadlevel", static_cast<void (LevelLoader::*)(const std::string&)>(&LevelLoader::Loadlevel))
      .op("LoadlevelIndex", static_cast<void (LevelLoader::*)(int)>(&LevelLoader::Loadlevel));
}

float LevelLoader::displayProgress(float engineProgress) {
  // std::clamp would let NaN through, and converting it to int in percentText would be undefined.
  if (std::isnan(engineProgress)) return 0.0f;
  // Progress of 0.9 already counts as full: 0.45 becomes about 0.5, and 0.9 or more becomes 1.
  return std::clamp(engineProgress / 0.9f, 0.0f, 1.0f);
}

std::string LevelLoader::percentText(float p) {
  // 0.45 / 0.9 is 0.49999997 in floats; round the percentage to a millionth before taking the ceiling
  // so the display reads 50%, not 51% or 49%.
  const double percent = std::round(static_cast<double>(p) * 100.0 * 1e4) / 1e4;
  // Rounds up, so 0.301 reads 31%.
  return std::to_string(static_cast<int>(std::ceil(percent))) + "%";
}

void LevelLoader::onFirstFrame() { Loadlevel(SceneID_Load); }

void LevelLoader::Loadlevel(const std::string& sceneName) {
  if (kb::SceneObject* screen = loadingScreen.get()) screen->setActive(true);
  begin(kb::loadSceneInBackground(world(), sceneName));
}

void LevelLoader::Loadlevel(int sceneID) {
  if (kb::SceneObject* screen = loadingScreen.get()) screen->setActive(true);
  begin(kb::loadSceneInBackground(world(), sceneID));
}

void LevelLoader::begin(kb::SceneLoad load) {
  show(load.progress());
  // Starting the routine here would log the same failure a second time.
  if (load.isDone() && load.failed()) return;  // refused at once (logged by the loader)
  // The handle moves into the routine, which has to keep it from frame to frame after begin
  // returns.
  startRoutine(LoadAsynchronously(std::move(load)));
}

kb::Routine LevelLoader::LoadAsynchronously(kb::SceneLoad load) {
  while (!load.isDone()) {
    show(load.progress());
    co_await kb::nextFrame();
  }
  if (load.failed()) kb::logError("LevelLoader: the load of {} failed", load.sceneName());
}

void LevelLoader::show(float engineProgress) {
  const float p = displayProgress(engineProgress);
  if (kb::UiSlider* s = slider_progress.get()) s->setValueSilently(p);
  if (kb::UiText* t = txtProgress.get()) t->setText(percentText(p));
}
