#pragma once
// Three easing curves over lerp(a, b, t) = a + (b − a) × t with t clamped to 0..1.

#include <cmath>

#include "platform/core/Math.h"

struct MathUtilities {
  /// Eases out: lerp(start, end, sin(value × π × 0.5)).
  static float Sinerp(float start, float end, float value) {
    return kb::lerp(start, end, std::sin(value * kb::kPi * 0.5f));
  }
  /// Eases in: lerp(start, end, 1 − cos(value × π × 0.5)).
  static float Coserp(float start, float end, float value) {
    return kb::lerp(start, end, 1.0f - std::cos(value * kb::kPi * 0.5f));
  }
  /// Smoothstep: lerp(start, end, value² × (3 − 2 × value)).
  static float CoSinLerp(float start, float end, float value) {
    return kb::lerp(start, end, value * value * (3.0f - 2.0f * value));
  }
};
