/*
 * Holds the start-up scene for a fixed wait, then stores a flag and loads the next scene. The
 * first frame notes the start time and starts the routine, and later frames fill the bar from the
 * game clock.
 */
#include "game/ReMote_Constants.h"

#include <algorithm>

#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiSlider.h"

KB_DEFINE_COMPONENT(ReMote_Constants, "ReMote_Constants")
void ReMote_Constants::describe(kb::TypeBuilder<ReMote_Constants>& t) {
  t.field("isRemote_Enable", &ReMote_Constants::isRemote_Enable)
      .field("loadingBar", &ReMote_Constants::loadingBar);
  t.op("UpdateConstants", &ReMote_Constants::UpdateConstants);
}

void ReMote_Constants::onFirstFrame() {
  m_waitStart = world().clock().gameTime();
  if (kb::UiSlider* bar = loadingBar.get()) bar->setValueSilently(0.0f);
  startRoutine(Delay_LoadNextScene());
}

float ReMote_Constants::waitProgress() const {
  // -1 marks a wait not yet begun; without this test, game time 0 would give (0 + 1) / 5 = 0.2.
  if (m_waitStart < 0.0) return 0.0f;
  const double done = (world().clock().gameTime() - m_waitStart) / kWaitSeconds;
  return static_cast<float>(std::clamp(done, 0.0, 1.0));
}

void ReMote_Constants::onFrame() {
  if (kb::UiSlider* bar = loadingBar.get()) bar->setValueSilently(waitProgress());
}

void ReMote_Constants::UpdateConstants() {
  kb::logInfo(std::string("isRemote_Enable = ") + (isRemote_Enable ? "True" : "False"));
  kb::SettingsStore::shared().setInt("isRemote_Enable", isRemote_Enable ? 1 : 0);
}

kb::Routine ReMote_Constants::Delay_LoadNextScene() {
  co_await kb::seconds(kWaitSeconds);
  // Stored before the load is requested, so the next scene can already read the flag.
  UpdateConstants();
  kb::loadBuildIndex(world(), 1);
}
