#pragma once
// Canvas: the root of a UI tree. It scales a reference resolution to the window and draws its
// descendants over the 3D view, in sibling order (later siblings on top).

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiDrawList.h"

namespace kb {

class Canvas : public Behaviour {
  KB_COMPONENT(Canvas, Behaviour)

 public:
  /// The layout's reference resolution in canvas units (landscape, phone-like by default).
  Vec2 referenceSize{1920.0f, 1080.0f};
  /// 0 scales by width, 1 by height, between blends the two (geometrically).
  float matchHeight = 1.0f;
  /// Canvases draw in ascending order (creation order among equals); higher ones take pointers first.
  int sortOrder = 0;
  /// The camera pointer events report as their press camera; absent for a canvas drawn straight over
  /// the screen.
  Ref<SceneObject> camera;

  /// Window pixels per canvas unit for a window of `screen` pixels. A bad reference size gives 1.
  static float scaleFor(Vec2 screen, Vec2 referenceSize, float matchHeight);
  float scaleFor(Vec2 screen) const { return scaleFor(screen, referenceSize, matchHeight); }
  /// The canvas's own rectangle in canvas units for a window of `screen` pixels (origin 0, 0).
  UiBox rectFor(Vec2 screen) const;

  void onEnable() override;
};

}  // namespace kb
