/*
 * Routes sound requests to an installed player or, without one, to GlobalAudioPlayer, and looks up
 * the main camera and components by type name. The installed player and the record of notes
 * already logged are static, so they outlive any single world.
 */
#include "combat/GameLinks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/GlobalAudioPlayer.h"
#include "platform/core/Log.h"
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
  // An empty std::function tests false, which is how installing one brings the catalogue back. The
  // player gets a pointer to this call's own parameter, so it must copy the position to keep it.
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
  // Asked every frame: walked in place, no list made.
  kb::Camera* first = nullptr;
  kb::Camera* tagged = nullptr;
  // The walk cannot be broken off, so once a tagged camera is found the remaining ones return at
  // once. Disabled cameras are passed over even when tagged.
  world.forEachComponent<kb::Camera>([&](kb::Camera& c) {
    if (tagged || !c.isActiveAndEnabled()) return;
    if (c.object().compareTag("MainCamera")) tagged = &c;
    if (!first) first = &c;
  });
  return tagged ? tagged : first;
}

kb::Component* componentNamed(const kb::SceneObject& object, std::string_view typeName) {
  const kb::TypeInfo* type = kb::TypeRegistry::find(typeName);
  return type ? object.getComponent(*type) : nullptr;
}

kb::SceneObject* mainCameraObject(kb::World& world) {
  kb::Camera* cam = mainCamera(world);
  return cam ? &cam->object() : nullptr;
}

void noteMissingOnMainCamera(kb::World& world, const kb::TypeInfo& type) {
  // One line per scene and type: blows land many times a second.
  struct Told {
    const kb::World* world = nullptr;
    std::string scene;
    std::vector<const kb::TypeInfo*> types;
  };
  static Told told;
  // A change of world or scene name empties the record, so coming back to an earlier scene logs
  // its missing types again. The world pointer is only compared, not followed.
  if (told.world != &world || told.scene != world.sceneName()) told = Told{&world, world.sceneName(), {}};
  if (std::find(told.types.begin(), told.types.end(), &type) != told.types.end()) return;
  told.types.push_back(&type);
  kb::logInfo("CAMERA: the main camera has no {} in scene '{}'; its effect is skipped", type.name(),
              world.sceneName());
}

}  // namespace GameLinks
