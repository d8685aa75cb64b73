/*
 * Converts between anchors, canvas units and window pixels. place turns anchor settings into a
 * box; setLayout stores a box with its scale and screen height, and the conversion methods read
 * those stored values, so they describe the last layout. pin and stretch only change the settings
 * and show in rect() after the next layout.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/Reflect.h"

namespace kb {

KB_DEFINE_COMPONENT(UiRect, "UiRect")

void UiRect::describe(TypeBuilder<UiRect>& t) {
  t.field("anchorMin", &UiRect::anchorMin);
  t.field("anchorMax", &UiRect::anchorMax);
  t.field("pivot", &UiRect::pivot);
  t.field("anchoredPosition", &UiRect::anchoredPosition);
  t.field("size", &UiRect::size);
  t.field("clipChildren", &UiRect::clipChildren);
}

UiBox UiRect::place(const UiBox& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size, Vec2 scale) {
  const Vec2 span = parent.size();
  const Vec2 cornerMin = parent.min + aMin * span;
  const Vec2 cornerMax = parent.min + aMax * span;
  // With a parent 400 wide, anchors 0 and 1, size -20 and a centred pivot, full is 380, the pivot
  // lands at 200 and the box runs from 10 to 390.
  const Vec2 full = (cornerMax - cornerMin) + size;
  const Vec2 pivotAt = cornerMin + (cornerMax - cornerMin) * pivot + pos;
  const Vec2 scaled = full * scale;
  UiBox box{pivotAt - pivot * scaled, pivotAt + (Vec2(1.0f) - pivot) * scaled};
  // A negative size (anchors pulled past each other) collapses to its pivot rather than inverting.
  box.max = glm::max(box.max, box.min);
  return box;
}

UiBox UiRect::screenRect() const {
  const Vec2 a = canvasToScreen(m_rect.min);
  const Vec2 b = canvasToScreen(m_rect.max);
  // Flipping y swaps the corners, so they are sorted again.
  return {glm::min(a, b), glm::max(a, b)};
}

Vec2 UiRect::canvasToScreen(Vec2 c) const { return {c.x * m_scale, m_screenHeight - c.y * m_scale}; }

Vec2 UiRect::screenToLocal(Vec2 screen) const {
  // A scale of zero gives 0 here instead of dividing by it.
  const float inv = m_scale > 0.0f ? 1.0f / m_scale : 0.0f;
  const Vec2 canvas{screen.x * inv, (m_screenHeight - screen.y) * inv};
  const Vec2 pivotAt = m_rect.min + m_rect.size() * pivot;
  return canvas - pivotAt;
}

Vec2 UiRect::screenToNormalized(Vec2 screen) const {
  const Vec2 s = m_rect.size();
  // Adding the pivot back makes the point relative to the bottom left corner.
  const Vec2 local = screenToLocal(screen) + s * pivot;
  return {s.x > 0.0f ? local.x / s.x : 0.0f, s.y > 0.0f ? local.y / s.y : 0.0f};
}

void UiRect::pin(Vec2 anchor, Vec2 pivotAt, Vec2 position, Vec2 sizeUnits) {
  anchorMin = anchorMax = anchor;
  pivot = pivotAt;
  anchoredPosition = position;
  size = sizeUnits;
}

void UiRect::stretch(float inset) {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0.0f, 0.0f};
  size = {-2.0f * inset, -2.0f * inset};
}

}  // namespace kb
