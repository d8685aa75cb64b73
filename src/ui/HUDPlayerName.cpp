/*
 * Copies GlobalPlayerData::PlayerName into the UiText on the same object once, on the first frame;
 * a name set later is not picked up.
 */
#include "ui/HUDPlayerName.h"

#include "game/GlobalPlayerData.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiText.h"

KB_DEFINE_COMPONENT(HUDPlayerName, "HUDPlayerName")
void HUDPlayerName::describe(kb::TypeBuilder<HUDPlayerName>&) {}

void HUDPlayerName::onFirstFrame() {
  if (GlobalPlayerData::PlayerName.empty()) return;
  if (auto* text = object().getComponent<kb::UiText>()) text->setText(GlobalPlayerData::PlayerName);
}
