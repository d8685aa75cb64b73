#include "combat/GameLinks.h"

#include <string>

#include "audio/GlobalAudioPlayer.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace GameLinks {

namespace {

SoundPlayer& soundPlayer() {
  static SoundPlayer player;
  return player;
}

}  // namespace

void setSoundPlayer(SoundPlayer player) { soundPlayer() = std::move(player); }

void PlaySFXAtPosition(std::string_view name, kb::Vec3 position) {
  if (name.empty()) return;
  if (soundPlayer())
    soundPlayer()(name, &position);
  else
    GlobalAudioPlayer::PlaySFXAtPosition(name, position);
}

void PlaySFX(std::string_view name) {
  if (name.empty()) return;
  if (soundPlayer())
    soundPlayer()(name, nullptr);
  else
    GlobalAudioPlayer::PlaySFX(name);
}

kb::Camera* mainCamera(kb::World& world) {
  kb::Camera* first = nullptr;
  for (kb::Camera* c : world.findComponents<kb::Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->object().compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

kb::Component* componentNamed(const kb::SceneObject& object, std::string_view typeName) {
  const kb::TypeInfo* type = kb::TypeRegistry::find(typeName);
  return type ? object.getComponent(*type) : nullptr;
}

kb::Component* onMainCamera(kb::World& world, std::string_view typeName) {
  kb::Camera* cam = mainCamera(world);
  return cam ? componentNamed(cam->object(), typeName) : nullptr;
}

bool callOnMainCamera(kb::World& world, std::string_view typeName, std::string_view op, float value) {
  kb::Component* c = onMainCamera(world, typeName);
  if (!c) return false;
  c->invoke(op, kb::OpArg(value));
  return true;
}

}  // namespace GameLinks
