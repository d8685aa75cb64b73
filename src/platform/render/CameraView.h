#pragma once
// CameraView: a perspective camera and the maths between world, view, clip and screen.

#include "platform/core/Math.h"
#include "platform/render/Frustum.h"

namespace kb {

/// A ray from `origin` along the unit vector `direction`.
struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
  Vec3 at(float distance) const { return origin + direction * distance; }
};

/// Perspective camera. It looks along rotation × +z with rotation × +y up and rotation × +x to the
/// right of the screen (the same axes as `lookRotation`). Screen coordinates are pixels from the top-left
/// corner of the viewport, y down. Plain value type: no GL, works the same headless.
class CameraView {
 public:
  float fovY = 50.0f;      ///< vertical field of view, degrees (clamped to 1..179 when used)
  float nearClip = 0.1f;   ///< metres, > 0
  float farClip = 200.0f;  ///< metres, > nearClip
  Vec3 position{0, 0, 0};
  Quat rotation = identityQuat();
  Vec2 viewport{1280, 720};  ///< pixels; the aspect ratio comes from here

  /// Points the camera at `target` (up stays +y where possible).
  void lookAt(Vec3 target, Vec3 up = kUp) { rotation = lookRotation(target - position, up); }

  Vec3 forward() const { return rotation * kForward; }
  Vec3 right() const { return rotation * kRight; }
  Vec3 up() const { return rotation * kUp; }
  float aspect() const { return viewport.y > 0 ? viewport.x / viewport.y : 1.0f; }

  /// World → view (OpenGL view space: x right, y up, looking down -z).
  Mat4 view() const;
  /// View → clip (OpenGL, depth -1..1).
  Mat4 projection() const;
  Mat4 viewProjection() const { return projection() * view(); }
  /// Planes of what the camera sees, in world space.
  Frustum frustum() const { return Frustum::fromMatrix(viewProjection()); }

  /// World point → (pixel x, pixel y, depth in metres along the view direction). A point behind the
  /// camera has a negative depth and its pixel position is meaningless.
  Vec3 worldToScreen(Vec3 world) const;
  /// Ray from the camera through a pixel (starts on the near plane).
  Ray screenToRay(Vec2 pixel) const;
  /// The world point seen at `pixel`, `depth` metres in front of the camera (along the view direction,
  /// the same depth `worldToScreen` returns).
  Vec3 screenToWorld(Vec2 pixel, float depth) const;

 private:
  float clampedFov() const;
  float clampedNear() const;
  float clampedFar() const;
};

}  // namespace kb
