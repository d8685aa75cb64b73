#pragma once
// Camera: the component that views the world. The main camera is the one on the object tagged
// "MainCamera" (else the first enabled camera).

#include "platform/core/Behaviour.h"
#include "platform/render/CameraView.h"
#include "platform/render/Environment.h"

namespace kb {

/// Perspective camera at its object's world position, looking along its forward (+z). It also owns
/// the look of the view: the sky gradient behind everything and the fog toward it.
class Camera : public Behaviour {
  KB_COMPONENT(Camera, Behaviour)

 public:
  float fov = 40.0f;  ///< vertical, degrees
  float nearClip = 0.1f;
  float farClip = 200.0f;
  Color skyTop{0.36f, 0.58f, 0.9f};
  Color skyHorizon{0.82f, 0.87f, 0.92f};  ///< also what the screen is cleared to
  Color skyBottom{0.62f, 0.63f, 0.68f};
  bool fog = true;
  float fogStart = 12.0f;  ///< metres of view depth
  float fogEnd = 80.0f;
  float fogMax = 0.85f;

  /// The view for a viewport of `viewport` pixels (the last rendered size when left out).
  CameraView view(Vec2 viewport) const;
  CameraView view() const { return view(m_viewport); }
  /// Pixel position (from the top-left) and depth of a world point in the last rendered viewport.
  Vec3 worldToScreen(Vec3 world) const { return view().worldToScreen(world); }
  Ray screenToRay(Vec2 pixel) const { return view().screenToRay(pixel); }
  /// Fills the sky and fog part of an environment from the fields.
  void applyTo(Environment& env) const;

  void onEnable() override;
  void onDisable() override;

  /// Set by the render system each frame (pixels of the window); 1280×720 until the first frame.
  void setViewport(Vec2 viewport) { m_viewport = viewport; }
  Vec2 viewport() const { return m_viewport; }

 private:
  Vec2 m_viewport{1280, 720};
};

}  // namespace kb
