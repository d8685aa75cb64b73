/*
 * Builds view and projection matrices from a camera pose and converts points between world and
 * pixels. Lens values pass through the clamped getters first, so a bad field still yields a usable
 * projection.
 */
#include "platform/render/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

namespace kb {

// std::clamp would let NaN through, hence the finite check.
float CameraView::clampedFov() const { return std::isfinite(fovY) ? std::clamp(fovY, 1.0f, 179.0f) : 50.0f; }
float CameraView::clampedNear() const { return nearClip > 1e-4f ? nearClip : 1e-4f; }
float CameraView::clampedFar() const {
  float n = clampedNear();
  // Keeps far beyond near so the depth range never collapses: near 0.1 with far 0.05 gives about
  // 0.1011.
  return farClip > n * 1.001f ? farClip : n * 1.001f + 1e-3f;
}

Mat4 CameraView::view() const {
  // Rows right, up, -forward: the camera's +z maps to OpenGL's -z.
  glm::mat3 r = glm::mat3_cast(glm::normalize(rotation));
  Vec3 x = r[0], y = r[1], z = r[2];
  Mat4 v(1.0f);
  for (int i = 0; i < 3; ++i) {
    v[i][0] = x[i];
    v[i][1] = y[i];
    v[i][2] = -z[i];
  }
  v[3][0] = -glm::dot(x, position);
  v[3][1] = -glm::dot(y, position);
  // Positive because the forward row is already negated.
  v[3][2] = glm::dot(z, position);
  return v;
}

Mat4 CameraView::projection() const {
  return glm::perspective(clampedFov() * kDegToRad, aspect(), clampedNear(), clampedFar());
}

Vec3 CameraView::worldToScreen(Vec3 world) const {
  Vec4 clip = viewProjection() * Vec4(world, 1.0f);
  float depth = glm::dot(world - position, glm::normalize(forward()));
  // Avoids dividing by zero for points in the camera's own plane.
  float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  Vec2 ndc(clip.x / w, clip.y / w);
  return {(ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y, depth};
}

Vec3 CameraView::screenToWorld(Vec2 pixel, float depth) const {
  // Through the view-space direction at this pixel, scaled so its forward component is `depth`.
  float tanHalf = std::tan(clampedFov() * kDegToRad * 0.5f);
  float vx = viewport.x > 0 ? (pixel.x / viewport.x) * 2.0f - 1.0f : 0.0f;
  float vy = viewport.y > 0 ? 1.0f - (pixel.y / viewport.y) * 2.0f : 0.0f;
  // Deliberately not unit length: its forward part is 1, so multiplying by depth moves exactly
  // that far along the view axis, even at the screen's edge.
  Vec3 dir = glm::normalize(rotation) * Vec3(vx * tanHalf * aspect(), vy * tanHalf, 1.0f);
  return position + dir * depth;
}

Ray CameraView::screenToRay(Vec2 pixel) const {
  Vec3 p = screenToWorld(pixel, clampedNear());
  Vec3 d = p - position;
  return Ray{p, glm::normalize(d)};
}

}  // namespace kb
