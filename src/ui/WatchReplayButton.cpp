/*
 * Publishes a `watchReplay` event to the world's trace, then hands the newest recording in the
 * replay ring to the launcher together with the world's headless setting.
 */
#include "ui/WatchReplayButton.h"

#include "platform/app/ReplayLauncher.h"
#include "platform/app/ReplayRing.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(WatchReplayButton, "WatchReplayButton")
void WatchReplayButton::describe(kb::TypeBuilder<WatchReplayButton>& t) {
  t.op("btnWatchReplay", &WatchReplayButton::btnWatchReplay);
}

void WatchReplayButton::btnWatchReplay() {
  world().trace().publish("watchReplay", true);
  kb::ReplayLauncher::watch(kb::ReplayRing::newest(), world().config().headless);
}
