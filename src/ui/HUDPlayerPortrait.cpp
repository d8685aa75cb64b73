/*
 * Points the linked image at the path held in GlobalPlayerData::PlayerHUDPortrait once, on the
 * first frame; without an image or a portrait nothing changes.
 */
#include "ui/HUDPlayerPortrait.h"

#include "game/GlobalPlayerData.h"
#include "platform/core/Reflect.h"
#include "platform/ui/UiImage.h"

KB_DEFINE_COMPONENT(HUDPlayerPortrait, "HUDPlayerPortrait")
void HUDPlayerPortrait::describe(kb::TypeBuilder<HUDPlayerPortrait>& t) {
  t.field("playerPortrait", &HUDPlayerPortrait::playerPortrait);
}

void HUDPlayerPortrait::onFirstFrame() {
  kb::UiImage* image = playerPortrait.get();
  if (!image || GlobalPlayerData::PlayerHUDPortrait.empty()) return;
  image->sprite = GlobalPlayerData::PlayerHUDPortrait.path;
}
