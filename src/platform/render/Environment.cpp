#include "platform/render/Environment.h"

namespace kb {

Color Environment::skyColor(Vec3 d) const {
  float len = glm::length(d);
  float y = len > 1e-9f ? d.y / len : 0.0f;
  // Mirrors the shader: a soft curve above the horizon, a quick fade below it.
  if (y >= 0) return lerp(skyHorizon, skyTop, std::sqrt(y));
  return lerp(skyHorizon, skyBottom, std::min(1.0f, -y * 4.0f));
}

}  // namespace kb
