#pragma once
// Gradient: a colour over time (0..1) from colour keys and alpha keys, e.g. "colour over life".

#include <vector>

#include "platform/core/Math.h"

namespace kb {

struct GradientColorKey {
  float time = 0;  ///< 0..1
  Color color;     ///< alpha ignored
};

struct GradientAlphaKey {
  float time = 0;  ///< 0..1
  float alpha = 1;
};

enum class GradientMode {
  Blend,  ///< linear between keys
  Fixed,  ///< each key holds until the next one
};

/// Colour and alpha interpolated separately over keys sorted by time; clamped outside the keys.
/// No colour keys reads as white, no alpha keys as opaque. Plain value type.
class Gradient {
 public:
  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas,
           GradientMode mode = GradientMode::Blend);

  /// Two colours, alpha from each.
  static Gradient between(Color from, Color to);
  static Gradient solid(Color color);

  Color evaluate(float time) const;

  void setKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  const std::vector<GradientColorKey>& colorKeys() const { return m_colors; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return m_alphas; }
  void setMode(GradientMode mode) { m_mode = mode; }
  GradientMode mode() const { return m_mode; }

 private:
  std::vector<GradientColorKey> m_colors;
  std::vector<GradientAlphaKey> m_alphas;
  GradientMode m_mode = GradientMode::Blend;
};

}  // namespace kb
