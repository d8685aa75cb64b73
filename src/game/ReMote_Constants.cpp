/*
 * Runs the start-up step: the first frame starts a routine that waits, records the flag and then
 * moves on to the next scene.
 */
#include "game/ReMote_Constants.h"

#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

KB_DEFINE_COMPONENT(ReMote_Constants, "ReMote_Constants")
void ReMote_Constants::describe(kb::TypeBuilder<ReMote_Constants>& t) {
  t.field("isRemote_Enable", &ReMote_Constants::isRemote_Enable);
  t.op("UpdateConstants", &ReMote_Constants::UpdateConstants);
}

void ReMote_Constants::onFirstFrame() { startRoutine(Delay_LoadNextScene()); }

void ReMote_Constants::UpdateConstants() {
  kb::logInfo(std::string("isRemote_Enable = ") + (isRemote_Enable ? "True" : "False"));
  kb::SettingsStore::shared().setInt("isRemote_Enable", isRemote_Enable ? 1 : 0);
}

kb::Routine ReMote_Constants::Delay_LoadNextScene() {
  co_await kb::seconds(5.0f);
  // Stored before the load is requested, so the setting is already in place when the next scene's
  // code reads it.
  UpdateConstants();
  kb::loadBuildIndex(world(), 1);
}
