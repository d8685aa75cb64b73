/*
 * Turns a window size into a UI scale and the canvas's own box in canvas units; enabling a canvas
 * also requests the UiSystem from its world.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(Canvas, "Canvas")

void Canvas::describe(TypeBuilder<Canvas>& t) {
  t.field("referenceSize", &Canvas::referenceSize);
  t.field("matchHeight", &Canvas::matchHeight);
  t.field("sortOrder", &Canvas::sortOrder);
  t.field("camera", &Canvas::camera);
}

float Canvas::scaleFor(Vec2 screen, Vec2 ref, float match) {
  // The negated comparisons reject NaN as well as zero and negatives, and returning 1 keeps the
  // division in rectFor defined.
  if (!(ref.x > 0.0f && ref.y > 0.0f) || !(screen.x > 0.0f && screen.y > 0.0f)) return 1.0f;
  const float m = std::clamp(match, 0.0f, 1.0f);
  // Blending in log space keeps the result between the two pure scales for any aspect.
  const float lw = std::log2(screen.x / ref.x);
  const float lh = std::log2(screen.y / ref.y);
  // A 3840x1080 window on a 1920x1080 reference has lw 1 and lh 0, so a match of 0.5 gives 2^0.5,
  // about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

UiBox Canvas::rectFor(Vec2 screen) const {
  const float s = scaleFor(screen);
  return {{0.0f, 0.0f}, screen / s};
}

void Canvas::onEnable() { world().requireSystem<UiSystem>(); }

}  // namespace kb
