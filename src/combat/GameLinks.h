#pragma once
// How the combat code reaches services that other subsystems own: sounds by name (the level's audio
// catalogue, through GlobalAudioPlayer), the main camera and the camera effects on it (by type:
// `onMainCamera<CamShake>(world)`). Each call first checks that the other side exists and does nothing
// otherwise.

#include <functional>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace kb {
class Camera;
class TypeInfo;
class World;
}  // namespace kb

namespace GameLinks {

/// Plays a sound by name: at a world position, or (position absent) on the player's own source.
using SoundPlayer = std::function<void(std::string_view name, const kb::Vec3* position)>;

/// Installs another sound player (tests that record what was asked for); an empty function restores
/// the level's catalogue, reached through GlobalAudioPlayer.
void setSoundPlayer(SoundPlayer player);
/// A sound by name at a world position. The empty name plays nothing.
void PlaySFXAtPosition(std::string_view name, kb::Vec3 position);
/// A sound by name, not positioned. The empty name plays nothing.
void PlaySFX(std::string_view name);

/// The main camera: the enabled camera on the object tagged "MainCamera", else the first enabled
/// camera; nullptr when there is none.
kb::Camera* mainCamera(kb::World& world);
/// The main camera's object; nullptr when there is no main camera.
kb::SceneObject* mainCameraObject(kb::World& world);
/// Writes one line, once per scene, that the main camera (or the scene) has no `type`, so what asked
/// for it is skipped.
void noteMissingOnMainCamera(kb::World& world, const kb::TypeInfo& type);
/// The first component of type T on the main camera's object (the camera effects sit there); nullptr,
/// with one line per scene, when there is no main camera or it has no T.
template <class T>
T* onMainCamera(kb::World& world) {
  kb::SceneObject* cam = mainCameraObject(world);
  T* found = cam ? cam->getComponent<T>() : nullptr;
  if (!found) noteMissingOnMainCamera(world, T::staticType());
  return found;
}

/// The first component of `object` whose type is (or derives from) the type registered as `typeName`;
/// nullptr when no such type is registered or the object has none.
kb::Component* componentNamed(const kb::SceneObject& object, std::string_view typeName);

}  // namespace GameLinks
