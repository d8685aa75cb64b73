#pragma once
// Light: the directional key light of a scene and its ambient.

#include "platform/core/Behaviour.h"
#include "platform/render/Environment.h"

namespace kb {

/// Shines along its object's forward (+z). The first enabled light of the scene lights it; without
/// one the default environment (a warm light from above and behind the camera) is used.
class Light : public Behaviour {
  KB_COMPONENT(Light, Behaviour)

 public:
  Color color{1.0f, 0.92f, 0.78f};
  float intensity = 0.95f;
  Color ambient{0.52f, 0.6f, 0.78f};         ///< ambient from above (the sky side)
  Color ambientGround{0.36f, 0.33f, 0.34f};  ///< ambient from below
  float ambientIntensity = 0.55f;

  /// Fills the light and ambient part of an environment.
  void applyTo(Environment& env) const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace kb
