#pragma once
// UiLayoutGroup: places the active children of its object (those with a UiRect) in sibling order. The
// UI's layout pass calls it after its own rectangle is known and before its children's are computed;
// it overwrites the children's anchors (to its top left) and anchored positions, keeping their pivots.

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/UiAlign.h"
#include "platform/ui/UiDrawList.h"

namespace kb {

class UiRect;

class UiLayoutGroup : public Component {
  KB_COMPONENT(UiLayoutGroup, Component)

 public:
  /// Free space inside the edges of the rectangle, canvas units.
  float paddingLeft = 0.0f;
  float paddingRight = 0.0f;
  float paddingTop = 0.0f;
  float paddingBottom = 0.0f;
  /// Where the block of children sits in the free space.
  UiAlign childAlignment = UiAlign::TopLeft;

  /// Arranges `children` inside `rect` (this object's rectangle, canvas units).
  virtual void arrange(const UiBox& rect, const std::vector<UiRect*>& children) {}

 protected:
  /// Puts `child`'s top left corner at `topLeft` (offset from `rect`'s top left, y down), size `size`.
  static void place(UiRect& child, Vec2 topLeft, Vec2 size);
};

/// Children side by side, left to right, each keeping its own size.
class UiHorizontalLayout : public UiLayoutGroup {
  KB_COMPONENT(UiHorizontalLayout, UiLayoutGroup)

 public:
  UiHorizontalLayout() { childAlignment = UiAlign::Left; }
  /// Gap between neighbours, canvas units.
  float spacing = 0.0f;
  void arrange(const UiBox& rect, const std::vector<UiRect*>& children) override;
};

/// Children in cells of one size, row by row from the top left.
class UiGridLayout : public UiLayoutGroup {
  KB_COMPONENT(UiGridLayout, UiLayoutGroup)

 public:
  Vec2 cellSize{100.0f, 100.0f};
  Vec2 spacing{0.0f, 0.0f};
  /// Cells per row; 0 fits as many as the width allows (at least one).
  int columns = 0;
  void arrange(const UiBox& rect, const std::vector<UiRect*>& children) override;
  /// The number of columns `arrange` uses for a rectangle `width` units wide.
  int columnsFor(float width) const;
};

}  // namespace kb
