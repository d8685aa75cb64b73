#pragma once
// What the enemies ask of other subsystems a scene may lack (the wave system, the game manager, the
// camera effects, the audio facade): the level's wave system and game manager through their single
// instances, the camera effects by type on the main camera. When one is absent the call does nothing
// (or gives the fallback), which is how the enemies treat a missing service anyway.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/Math.h"

namespace kb {
class Component;
class SceneObject;
class World;
}  // namespace kb

class EnemyServices {
 public:
  EnemyServices() = delete;

  /// `MaxAttackers` of the level's wave system, or `fallback`.
  static int maxAttackers(int fallback);
  /// `DeadGround_Layer` of the level's game manager; 0 when there is none.
  static std::uint32_t deadGroundMask();
  /// The game manager's pick-up tuning when its `isPickupGame` is set.
  struct PickupTuning {
    int hitCount = 0;
    float upForce = 0.0f;
    float force = 0.0f;
  };
  static std::optional<PickupTuning> pickupGameTuning();

  /// Starts `DoShake(intensity)` of the main camera's `CamShake`, when there is one.
  static void camDoShake(float intensity);
  /// Calls `Shake(intensity)` of the main camera's `CamShake`, when there is one.
  static void camShake(float intensity);
  /// Calls `StartSlowMotionDelay(delay)` of the main camera's `CamSlowMotionDelay`, when there is one.
  static void camSlowMotion(float delay);

  /// Plays the named sound at a position (`at` set) or without one, through GameLinks.
  static void playSFX(std::string_view name, std::optional<kb::Vec3> at = std::nullopt);

  /// The first component of `object` whose type is (or derives from) the type registered as `typeName`.
  static kb::Component* componentNamed(const kb::SceneObject& object, std::string_view typeName);
};
