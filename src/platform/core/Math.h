#pragma once
// Math vocabulary of the engine: vectors, rotations, colours, and the few helpers on them.
// World axes: +y up, +z forward (depth into the street), x along the street.

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace kb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Linear RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

/// Rotation whose forward (+z) looks along `forward`, keeping `up` as close to up as possible.
/// A zero `forward` gives the identity.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

/// Rotates `from` toward `to` by at most `maxDegrees` (never overshoots).
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

/// Angle between two rotations in degrees (0..180).
float angleBetween(Quat a, Quat b);

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last).
Quat eulerDegrees(Vec3 degrees);
Vec3 toEulerDegrees(Quat q);

inline float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
inline Color lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
/// Moves `current` toward `target` by at most `maxDelta`.
inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

}  // namespace kb
