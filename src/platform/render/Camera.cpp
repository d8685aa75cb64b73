/*
 * Joins an object's transform to lens, sky and fog settings. view() copies the pose and lens into
 * a plain CameraView, which does the matrix and screen maths, while applyTo() copies the look into
 * an Environment. Both are snapshots, so later field changes need a new call.
 */
#include "platform/render/Camera.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(Camera, "Camera")

void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("fov", &Camera::fov)
      .field("near", &Camera::nearClip)
      .field("far", &Camera::farClip)
      .field("skyTop", &Camera::skyTop)
      .field("skyHorizon", &Camera::skyHorizon)
      .field("skyBottom", &Camera::skyBottom)
      .field("fog", &Camera::fog)
      .field("fogStart", &Camera::fogStart)
      .field("fogEnd", &Camera::fogEnd)
      .field("fogMax", &Camera::fogMax);
}

CameraView Camera::view(Vec2 viewport) const {
  CameraView v;
  v.fovY = fov;
  v.nearClip = nearClip;
  v.farClip = farClip;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.viewport = viewport;
  return v;
}

// Leaves the environment's light and ambient untouched, so those can be set separately.
void Camera::applyTo(Environment& env) const {
  env.skyTop = skyTop;
  env.skyHorizon = skyHorizon;
  env.skyBottom = skyBottom;
  env.fog = fog;
  env.fogStart = fogStart;
  env.fogEnd = fogEnd;
  env.fogMax = fogMax;
}

void Camera::onEnable() { world().requireSystem<RenderSystem>().add(*this); }

void Camera::onDisable() {
  // Unlike onEnable, this tolerates a world that has no render system, and then does nothing.
  if (auto* rs = world().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace kb
