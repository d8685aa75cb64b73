/*
 * Checks where UI boxes end up, from the bare arithmetic to whole trees of objects. The first two
 * tests call static functions on tables of cases and need no world. The rest build rects through
 * the fixture, run updateLayout() and read back the boxes, since a box is current only after a
 * layout pass. Canvas boxes have y up, so min is the bottom left and max.y the top edge; window
 * pixels have y down.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "UiFixture.h"
#include "platform/ui/UiLayoutGroup.h"

using namespace kb;
using namespace kb::test;

namespace {

// Compares the four edges one by one without stopping, so a failure shows which edges moved and,
// through `what`, in which case. The tolerance of 1e-3 absorbs float rounding.
void expectBox(const UiBox& got, const UiBox& want, const std::string& what) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3f) << what;
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3f) << what;
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3f) << what;
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3f) << what;
}

struct PlaceCase {
  const char* name;
  UiBox parent;
  // Anchors are fractions of the parent box and the pivot a fraction of the rect's own box;
  // position and size are in canvas units.
  Vec2 anchorMin, anchorMax, pivot, position, size, scale;
  UiBox expected;
};

TEST(UiRectPlace, AnchorsPivotPositionAndSize) {
  const UiBox screen{{0, 0}, {1920, 1080}};
  const UiBox offset{{100, 50}, {500, 250}};  // 400 x 200, not at the origin
  // The size is added to the span between the anchors. Pinned anchors have no span, so the size
  // stands alone; stretched over 1920 with size -20, the width is 1900, and the centred pivot
  // leaves 10 on each side. Scaling keeps the pivot in place: 50 x 20 scaled by (2, 3) from (100,
  // 100) reaches (200, 160). A negative total counts as 0 on that axis only, so -50 x 20 keeps its
  // height.
  const PlaceCase cases[] = {
      {"pinned at the centre",
       screen,
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {1, 1},
       {{860, 490}, {1060, 590}}},
      {"bottom left corner, pivot at its corner",
       screen,
       {0, 0},
       {0, 0},
       {0, 0},
       {20, 30},
       {100, 50},
       {1, 1},
       {{20, 30}, {120, 80}}},
      {"top right corner, pivot at its corner",
       screen,
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -10},
       {100, 50},
       {1, 1},
       {{1810, 1020}, {1910, 1070}}},
      {"top right anchor, centred pivot",
       screen,
       {1, 1},
       {1, 1},
       {0.5f, 0.5f},
       {-60, -60},
       {100, 100},
       {1, 1},
       {{1810, 970}, {1910, 1070}}},
      {"stretched with a 10 unit inset",
       screen,
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -20},
       {1, 1},
       {{10, 10}, {1910, 1070}}},
      {"stretched across, fixed height, at the top",
       screen,
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, -5},
       {0, 40},
       {1, 1},
       {{0, 1035}, {1920, 1075}}},
      {"anchors apart inside an offset parent",
       offset,
       {0.25f, 0},
       {0.75f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {1, 1},
       {{200, 50}, {400, 150}}},
      {"offset parent, pinned bottom left",
       offset,
       {0, 0},
       {0, 0},
       {0, 0},
       {5, 5},
       {10, 10},
       {1, 1},
       {{105, 55}, {115, 65}}},
      {"scaled about a corner pivot",
       screen,
       {0, 0},
       {0, 0},
       {0, 0},
       {100, 100},
       {50, 20},
       {2, 3},
       {{100, 100}, {200, 160}}},
      {"scaled about the centre",
       screen,
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       {0.5f, 0.5f},
       {{935, 515}, {985, 565}}},
      {"a negative size collapses to the pivot",
       screen,
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 10},
       {-50, 20},
       {1, 1},
       {{10, 10}, {10, 30}}},
  };
  for (const auto& c : cases)
    expectBox(UiRect::place(c.parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size, c.scale),
              c.expected, c.name);
}

struct ScaleCase {
  const char* name;
  Vec2 screen, reference;
  float match, expected;
};

TEST(CanvasScale, MatchesHeightWidthOrBetween) {
  // A match of 1 uses the height ratio and 0 the width ratio. Between them the ratios blend as
  // powers: 2400 / 1920 = 1.25 and 1080 / 1080 = 1 give sqrt(1.25), about 1.118, at one half, not
  // the plain average 1.125. A zero size falls back to 1, so nothing is divided by zero.
  const ScaleCase cases[] = {
      {"reference size", {1920, 1080}, {1920, 1080}, 1.0f, 1.0f},
      {"720p by height", {1280, 720}, {1920, 1080}, 1.0f, 2.0f / 3.0f},
      {"wide phone by height", {2400, 1080}, {1920, 1080}, 1.0f, 1.0f},
      {"wide phone by width", {2400, 1080}, {1920, 1080}, 0.0f, 1.25f},
      {"wide phone half way", {2400, 1080}, {1920, 1080}, 0.5f, std::sqrt(1.25f)},
      {"match beyond 1 is clamped", {2400, 1080}, {1920, 1080}, 7.0f, 1.0f},
      {"zero reference gives 1", {2400, 1080}, {0, 1080}, 1.0f, 1.0f},
      {"zero window gives 1", {0, 0}, {1920, 1080}, 1.0f, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Canvas::scaleFor(c.screen, c.reference, c.match), c.expected, 1e-5f) << c.name;
}

class UiLayout : public UiFixture {};

TEST_F(UiLayout, CanvasFollowsTheWindowAndNestedRectsFollowTheirParents) {
  ui().setScreenSize({1200, 540});  // scale 0.5, canvas 2400 x 1080 units
  UiRect& corner = rect("Corner", {1, 0}, {1, 0}, {-20, 20}, {200, 100});
  UiRect& inner = rect("Inner", {0, 1}, {0, 1}, {10, -10}, {50, 50}, &corner.object());
  ui().updateLayout();
  // The corner's pivot lies at 2400 - 20 = 2380 across and 20 up, and the box extends left and up
  // from it. In pixels y flips before scaling: the top edge 120 becomes (1080 - 120) x 0.5 = 480.
  expectBox(corner.rect(), {{2180, 20}, {2380, 120}}, "corner in canvas units");
  expectBox(corner.screenRect(), {{1090, 480}, {1190, 530}}, "corner in window pixels");
  expectBox(inner.rect(), {{2190, 60}, {2240, 110}}, "inner");
  // The inner box is centred at (2215, 85) in canvas units, which is (2215 x 0.5, (1080 - 85) x
  // 0.5) in pixels.
  EXPECT_NEAR(inner.screenToNormalized({1107.5f, 497.5f}).x, 0.5f, 1e-4f);
  EXPECT_NEAR(inner.screenToNormalized({1107.5f, 497.5f}).y, 0.5f, 1e-4f);
  const Vec2 local = corner.screenToLocal({1190, 480});  // the top right corner, pivot (1, 0)
  EXPECT_NEAR(local.x, 0.0f, 1e-4f);
  EXPECT_NEAR(local.y, 100.0f, 1e-4f);
}

struct RowCase {
  const char* name;
  UiAlign align;
  float padLeft, padTop, spacing;
  std::vector<float> expectedLeft;  // canvas x of each child's left edge
  std::vector<float> expectedTop;   // canvas y of each child's top edge
};

// The block is the children's widths plus the gaps, and the alignment places it as a whole.
// Centred with spacing 25 it is 100 + 50 + 100 + 2 x 25 = 300 wide, so it starts at (500 - 300) /
// 2 = 100. Vertically each child is aligned by itself: a height of 40 centred in 100 has its top
// at 70.
TEST_F(UiLayout, HorizontalLayoutPlacesChildrenInSiblingOrder) {
  // Row 500 x 100 at the bottom left; children 100x40, 50x60, 100x20; the middle one centred pivot.
  const RowCase cases[] = {
      {"top left, left margin", UiAlign::TopLeft, 20, 0, 10, {20, 130, 190}, {100, 100, 100}},
      {"middle left", UiAlign::Left, 0, 0, 0, {0, 100, 150}, {70, 80, 60}},
      {"centred with spacing", UiAlign::Center, 0, 0, 25, {100, 225, 300}, {70, 80, 60}},
      {"bottom right with top padding", UiAlign::BottomRight, 0, 30, 0, {250, 350, 400}, {40, 60, 20}},
  };
  for (const auto& c : cases) {
    auto& row = rect(std::string("Row ") + c.name, {0, 0}, {0, 0}, {0, 0}, {500, 100});
    auto* layout = row.object().addComponent<UiHorizontalLayout>();
    layout->childAlignment = c.align;
    layout->paddingLeft = c.padLeft;
    layout->paddingTop = c.padTop;
    layout->spacing = c.spacing;
    // The pivots differ on purpose: the layout has to allow for each one to put the edges where
    // the table says.
    UiRect* kids[3] = {&rect("A", {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 40}, &row.object()),
                       &rect("B", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 60}, &row.object()),
                       &rect("C", {0.5f, 0.5f}, {1, 1}, {0, 0}, {100, 20}, &row.object())};
    // An inactive child must take no room; counted in, its 1000 units would shift the centred and
    // right-aligned rows.
    rect("Hidden", {0, 0}, {0, 0}, {0, 0}, {1000, 1000}, &row.object()).object().setActive(false);
    ui().updateLayout();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(kids[i]->rect().min.x, c.expectedLeft[i], 1e-3f) << c.name << " child " << i;
      EXPECT_NEAR(kids[i]->rect().max.y, c.expectedTop[i], 1e-3f) << c.name << " child " << i;
    }
    // Takes the finished row out of the scene, so later layout passes deal with the current case's
    // row.
    row.object().setActive(false);
  }
}

TEST_F(UiLayout, GridLayoutFillsRowsFromTheTopLeft) {
  auto& box = rect("Grid", {0, 0}, {0, 0}, {0, 0}, {350, 400});
  auto* grid = box.object().addComponent<UiGridLayout>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 5};
  grid->paddingLeft = 20;
  grid->paddingTop = 10;
  std::vector<UiRect*> kids;
  for (int i = 0; i < 5; ++i)
    kids.push_back(
        &rect("Cell" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {7, 7}, &box.object()));
  ui().updateLayout();
  EXPECT_EQ(grid->columnsFor(350), 3) << "20 + 3 x 100 + 2 x 10 = 340 fits in 350";
  // Columns are 100 + 10 = 110 apart from x 20. Rows go down by 50 + 5 = 55 from 400 - 10 = 390,
  // so the fourth child wraps to 335.
  const Vec2 expectTopLeft[5] = {{20, 390}, {130, 390}, {240, 390}, {20, 335}, {130, 335}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(kids[i]->rect().min.x, expectTopLeft[i].x, 1e-3f) << i;
    EXPECT_NEAR(kids[i]->rect().max.y, expectTopLeft[i].y, 1e-3f) << i;
    EXPECT_NEAR(kids[i]->rect().size().x, 100.0f, 1e-3f) << "cells take the cell size";
  }
  grid->columns = 2;
  grid->childAlignment = UiAlign::Top;  // block 210 wide centred in 330 free units: starts at 20 + 60
  ui().updateLayout();
  EXPECT_NEAR(kids[2]->rect().min.x, 80.0f, 1e-3f);
  EXPECT_NEAR(kids[2]->rect().max.y, 335.0f, 1e-3f);
  EXPECT_NEAR(kids[4]->rect().max.y, 280.0f, 1e-3f) << "third row";
  // With columns back at 0 the count comes from the width. No 1000 unit cell fits in 350, yet the
  // answer must not fall to 0.
  grid->columns = 0;
  grid->cellSize = {1000, 50};
  EXPECT_EQ(grid->columnsFor(350), 1) << "always at least one column";
}

}  // namespace
