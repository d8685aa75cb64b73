#include "combat/GameLinks.h"

#include <string>

#include "platform/audio/AudioSource.h"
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
