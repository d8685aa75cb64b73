/*
 * Computes child positions for a row and for a grid. Both arrange methods measure the whole block
 * of children, use the alignment fractions to share out the space left inside the padding, then
 * step through the children in order. They work in offsets from the rectangle's top left with y
 * down, and place turns each offset into anchor, size and anchored position.
 */
#include "platform/ui/UiLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/ui/UiAlignNames.h"
#include "platform/ui/UiRect.h"

namespace kb {

KB_DEFINE_COMPONENT(UiLayoutGroup, "UiLayoutGroup")
KB_DEFINE_COMPONENT(UiHorizontalLayout, "UiHorizontalLayout")
KB_DEFINE_COMPONENT(UiGridLayout, "UiGridLayout")

void UiLayoutGroup::describe(TypeBuilder<UiLayoutGroup>& t) {
  t.field("paddingLeft", &UiLayoutGroup::paddingLeft);
  t.field("paddingRight", &UiLayoutGroup::paddingRight);
  t.field("paddingTop", &UiLayoutGroup::paddingTop);
  t.field("paddingBottom", &UiLayoutGroup::paddingBottom);
  t.field("childAlignment", &UiLayoutGroup::childAlignment);
}

void UiHorizontalLayout::describe(TypeBuilder<UiHorizontalLayout>& t) {
  t.field("spacing", &UiHorizontalLayout::spacing);
}

void UiGridLayout::describe(TypeBuilder<UiGridLayout>& t) {
  t.field("cellSize", &UiGridLayout::cellSize);
  t.field("spacing", &UiGridLayout::spacing);
  t.field("columns", &UiGridLayout::columns);
}

void UiLayoutGroup::place(UiRect& child, Vec2 topLeft, Vec2 size) {
  child.anchorMin = child.anchorMax = {0.0f, 1.0f};
  child.size = size;
  // The position is that of the pivot, with y up from the parent's top edge: size 100 by 40 with a
  // centred pivot at offset (10,20) gives (60,-40).
  child.anchoredPosition = {topLeft.x + child.pivot.x * size.x, -topLeft.y - (1.0f - child.pivot.y) * size.y};
}

void UiHorizontalLayout::arrange(const UiBox& rect, const std::vector<UiRect*>& children) {
  if (children.empty()) return;
  const Vec2 inner = rect.size() - Vec2(paddingLeft + paddingRight, paddingTop + paddingBottom);
  float total = spacing * static_cast<float>(children.size() - 1);
  for (UiRect* c : children) total += c->size.x;
  // Three children 50 wide with spacing 10 total 170; in an inner width of 300, a fraction of 0.5
  // starts them at 65, 125 and 185 plus the padding.
  float x = paddingLeft + (inner.x - total) * alignX(childAlignment);
  for (UiRect* c : children) {
    const Vec2 size = c->size;
    const float y = paddingTop + (inner.y - size.y) * alignYFromTop(childAlignment);
    place(*c, {x, y}, size);
    x += size.x + spacing;
  }
}

int UiGridLayout::columnsFor(float width) const {
  if (columns > 0) return columns;
  const float inner = width - paddingLeft - paddingRight;
  const float step = cellSize.x + spacing.x;
  // Written as a negation so that a NaN step also ends here, before the division.
  if (!(step > 0.0f)) return 1;
  // A row has one gap fewer than cells, so one spacing is added first: inner 320, cell 100 and gap
  // 10 give 330 / 110 = 3. The small term keeps an exact fit from rounding down to one column
  // less.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f)));
}

void UiGridLayout::arrange(const UiBox& rect, const std::vector<UiRect*>& children) {
  if (children.empty()) return;
  const int n = static_cast<int>(children.size());
  const int cols = columnsFor(rect.size().x);
  // With fewer children than columns, the block is only as wide as the cells in use, so alignment
  // acts on what is there.
  const int usedCols = std::min(cols, n);
  const int rows = (n + cols - 1) / cols;
  const Vec2 block{static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x,
                   static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y};
  const Vec2 inner = rect.size() - Vec2(paddingLeft + paddingRight, paddingTop + paddingBottom);
  const Vec2 start{paddingLeft + (inner.x - block.x) * alignX(childAlignment),
                   paddingTop + (inner.y - block.y) * alignYFromTop(childAlignment)};
  for (int i = 0; i < n; ++i) {
    const int row = i / cols;
    const Vec2 cell{static_cast<float>(i % cols), static_cast<float>(row)};
    place(*children[static_cast<std::size_t>(i)], start + cell * (cellSize + spacing), cellSize);
  }
}

}  // namespace kb
