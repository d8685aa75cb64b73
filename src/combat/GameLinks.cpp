#include "combat/GameLinks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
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

// Until the level's audio player exists: one temporary object per sound, removed once it has played.
void playBuiltIn(std::string_view name, const kb::Vec3* position) {
  kb::World* world = kb::World::current();
  if (!world) return;
  kb::SceneObject& o = world->createObject("SFX " + std::string(name));
  if (position) o.transform().setPosition(*position);
  auto* source = o.addComponent<kb::AudioSource>();
  source->playOnEnable = false;
  source->spatialBlend = position ? 1.0f : 0.0f;
  source->minDistance = 4.0f;
  source->playOneShot("sounds/" + std::string(name) + ".ogg");
  world->destroy(o, 3.0f);
}

}  // namespace

void setSoundPlayer(SoundPlayer player) { soundPlayer() = std::move(player); }

void PlaySFXAtPosition(std::string_view name, kb::Vec3 position) {
  if (name.empty()) return;
  if (soundPlayer())
    soundPlayer()(name, &position);
  else
    playBuiltIn(name, &position);
}

void PlaySFX(std::string_view name) {
  if (name.empty()) return;
  if (soundPlayer())
    soundPlayer()(name, nullptr);
  else
    playBuiltIn(name, nullptr);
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
  if (told.world != &world || told.scene != world.sceneName()) told = Told{&world, world.sceneName(), {}};
  if (std::find(told.types.begin(), told.types.end(), &type) != told.types.end()) return;
  told.types.push_back(&type);
  kb::logInfo("CAMERA: the main camera has no {} in scene '{}'; its effect is skipped", type.name(),
              world.sceneName());
}

}  // namespace GameLinks
