/*
 * Builds, compares and limits rotations held as quaternions, with angles in degrees at the
 * interface and +Z as forward. rotateTowards takes its step size from angleBetween, and
 * toEulerDegrees undoes eulerDegrees.
 */
#include "platform/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace kb {

Quat lookRotation(Vec3 forward, Vec3 up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return identityQuat();
  Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight up or down: pick any right vector perpendicular to f.
    r = glm::cross(Vec3(0, 0, 1), f);
    // Needed when both up and f lie along Z, where the first fallback is zero too.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: x = right, y = up, z = forward
  return glm::normalize(glm::quat_cast(m));
}

float angleBetween(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value. Rounding can push the dot product
  // past 1, where acos gives NaN.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = angleBetween(from, to);
  if (angle <= 1e-4f || maxDegrees >= angle) return glm::normalize(to);
  if (maxDegrees <= 0.0f) return from;
  // With 90 degrees between them and a limit of 30, this goes a third of the way.
  return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

Quat eulerDegrees(Vec3 d) {
  Vec3 r = d * kDegToRad;
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  // Applied to a vector, Z turns first, then X, then Y.
  return glm::normalize(qy * qx * qz);
}

Vec3 toEulerDegrees(Quat q) {
  // Inverse of eulerDegrees (Y * X * Z).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near 90 degrees of pitch, Y and Z turn about the same axis, so Y takes the whole turn and Z
    // is set to 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return Vec3(x, y, z) * kRadToDeg;
}

}  // namespace kb
