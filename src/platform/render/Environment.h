#pragma once
// Environment: the light, ambient, sky gradient and fog of a view.

#include "platform/core/Math.h"

namespace kb {

/// One directional light (the key light).
struct DirectionalLight {
  Vec3 direction{0.45f, -0.8f, 0.4f};  ///< where the light travels (need not be unit length)
  Color color{1.0f, 0.92f, 0.78f};     ///< warm
  float intensity = 0.95f;
};

/// Light, soft hemisphere ambient, the sky gradient behind everything and distance fog toward it.
/// Fog blends toward the sky colour in the direction looked at, so far geometry melts into the sky.
struct Environment {
  DirectionalLight light;
  Color ambientSky{0.52f, 0.6f, 0.78f};      ///< ambient from above (cool)
  Color ambientGround{0.36f, 0.33f, 0.34f};  ///< ambient from below
  float ambientIntensity = 0.55f;
  Color skyTop{0.36f, 0.58f, 0.9f};       ///< straight up
  Color skyHorizon{0.82f, 0.87f, 0.92f};  ///< at the horizon
  Color skyBottom{0.62f, 0.63f, 0.68f};   ///< below the horizon
  bool fog = true;
  float fogStart = 12.0f;  ///< metres from the camera where fog begins
  float fogEnd = 80.0f;    ///< metres where only the sky colour is left
  float fogMax = 0.85f;    ///< the most fog ever blended in (0..1)

  /// Sky colour seen along a unit direction (the same gradient the renderer draws).
  Color skyColor(Vec3 direction) const;
};

}  // namespace kb
