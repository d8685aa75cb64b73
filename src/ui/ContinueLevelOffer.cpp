/*
 * Asks the replay ring for an interrupted level on each enable, then either switches its own
 * object off or writes the level number into the label. The two buttons act on that same
 * recording, one re-running it and one deleting it.
 */
#include "ui/ContinueLevelOffer.h"

#include <filesystem>

#include "platform/app/ReplayLauncher.h"
#include "platform/app/ReplayRing.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiText.h"

KB_DEFINE_COMPONENT(ContinueLevelOffer, "ContinueLevelOffer")
void ContinueLevelOffer::describe(kb::TypeBuilder<ContinueLevelOffer>& t) {
  t.field("label", &ContinueLevelOffer::label)
      .op("btnContinueLevel", &ContinueLevelOffer::btnContinueLevel)
      .op("btnDiscard", &ContinueLevelOffer::btnDiscard);
}

void ContinueLevelOffer::onEnable() {
  const int level = kb::ReplayRing::interruptedLevel();
  // Zero or less means there is nothing to continue.
  if (level <= 0) {
    object().setActive(false);
    return;
  }
  if (kb::SceneObject* text = object().findChild(label))
    if (auto* t = text->getComponent<kb::UiText>()) t->setText("CONTINUE LEVEL " + std::to_string(level));
  world().trace().publish("continueOffered", level);
}

void ContinueLevelOffer::btnContinueLevel() {
  world().trace().publish("continueLevel", true);
  kb::ReplayLauncher::continueRun(kb::ReplayRing::interrupted(), 0, world().config().headless);
}

void ContinueLevelOffer::btnDiscard() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, so the offer closes either
  // way.
  std::filesystem::remove(kb::ReplayRing::interrupted(), ec);
  world().trace().publish("continueDeclined", true);
  object().setActive(false);
}
