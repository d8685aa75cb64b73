#pragma once
// UiRect: the rectangle of a UI object, placed inside its parent's rectangle by anchors, pivot,
// anchored position and size. Canvas units (the canvas's reference resolution), x right, y up, origin
// at the canvas's bottom left.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace kb {

class UiRect : public Component {
  KB_COMPONENT(UiRect, Component)

 public:
  /// Corners of the anchor box, as fractions of the parent's rectangle ((0,0) bottom left, (1,1) top
  /// right). Equal corners pin the rectangle to one point; apart, it stretches with the parent.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point the rectangle is placed and scaled by, as a fraction of its own size.
  Vec2 pivot{0.5f, 0.5f};
  /// Offset of the pivot from its anchor reference point (the pivot's spot in the anchor box), units.
  Vec2 anchoredPosition{0.0f, 0.0f};
  /// Size in units added to the anchor box's span: the whole size when the anchors meet.
  Vec2 size{100.0f, 100.0f};
  /// Children's drawing and hit testing are clipped to this rectangle.
  bool clipChildren = false;

  /// Places a rectangle inside `parent` (both in the same units). `scale` (the transform's local x, y
  /// scale) scales it about its pivot.
  static UiBox place(const UiBox& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                     Vec2 size, Vec2 scale = Vec2(1.0f));

  /// The rectangle in canvas units as of the last layout pass (UiSystem, phase 4 and before drawing).
  const UiBox& rect() const { return m_rect; }
  /// The same rectangle in window pixels (y down).
  UiBox screenRect() const;
  /// Window pixel position to a point relative to this rectangle's pivot, in canvas units (y up).
  Vec2 screenToLocal(Vec2 screen) const;
  /// Window pixel position to a fraction of this rectangle ((0,0) bottom left, (1,1) top right; outside
  /// the rectangle it is below 0 or above 1).
  Vec2 screenToNormalized(Vec2 screen) const;
  /// Canvas point (units, y up) to window pixels.
  Vec2 canvasToScreen(Vec2 canvas) const;
  /// Window pixels per canvas unit of the canvas it was last laid out in.
  float canvasScale() const { return m_scale; }

  /// Pins the rectangle to one anchor point (both corners) with the given pivot, position and size.
  void pin(Vec2 anchor, Vec2 pivotAt, Vec2 position, Vec2 sizeUnits);
  /// Stretches over the parent's rectangle with `inset` units left free on each side.
  void stretch(float inset = 0.0f);

  // Set by the layout pass.
  void setLayout(const UiBox& rect, float scale, float screenHeight) {
    m_rect = rect;
    m_scale = scale;
    m_screenHeight = screenHeight;
  }

 private:
  UiBox m_rect;
  float m_scale = 1.0f;  // window pixels per canvas unit
  float m_screenHeight = 0.0f;
};

}  // namespace kb
