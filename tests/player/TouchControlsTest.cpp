/*
 * Checks the on-screen stick and buttons from a pointer event through to the manager's direction,
 * the static defend flag and the recorded events. TouchStick calls the pointer handlers directly
 * against flat rectangles, so its arithmetic is plain pixels, while CanvasControls injects
 * pointers into the UI system and so brings in hit testing, layout and canvas scale. A stick
 * handler updates the knob and the direction at once, but moves reach the recorder only when a
 * frame runs, so tests step before reading them. Button actions are recorded as soon as the
 * handler is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "InputTestFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "player/CanvasJoystickRects.h"
#include "player/UIButton.h"
#include "player/UIJoystick.h"

namespace kb {
namespace {

using A = INPUTACTION;
using test::InputLayer;

/// A stick whose base sits at (100, 100) window pixels, one pixel per UI unit.
class TouchStick : public test::InputLayer {
 protected:
  TouchStick() {
    im = &manager(/*touchScreen=*/true);
    auto& base = spawn("Joystick");
    auto& knob = spawn("Handle");
    base.addComponent<UiRect>();
    stick = base.addComponent<UIJoystick>();
    stick->handle = knob.addComponent<UiRect>();
    stick->onDisable();  // re-run enable now that the knob is authored
    stick->onEnable();
    // Nothing here is laid out by a canvas, so flat rectangles give the stick a known centre and
    // scale.
    rects = std::make_shared<FlatJoystickRects>(Vec2(100.0f, 100.0f), 1.0f);
    stick->setRects(rects);
    // The first frame clears the stick's return flag, and whatever the setup raised is dropped so
    // that a test counts only its own events.
    step();
    clearEvents();
  }
  // The pointer id is fixed, so successive events in a test belong to the same finger.
  static TouchPointerEvent at(float x, float y) {
    TouchPointerEvent e;
    e.pointerId = 1;
    e.position = {x, y};
    return e;
  }
  InputManager* im = nullptr;
  UIJoystick* stick = nullptr;
  std::shared_ptr<FlatJoystickRects> rects;
};

TEST_F(TouchStick, EnableFindsTheManagerAndParentsTheKnob) {
  EXPECT_EQ(stick->inputmanager.get(), im);
  EXPECT_EQ(stick->parentRect.get(), stick->getComponent<UiRect>());
  // The knob was spawned as a root object, so this parent can only come from enabling the stick.
  EXPECT_EQ(stick->handle->transform().parent(), &stick->transform());
  // Later tests build on these two defaults: 40 is where the knob is clamped, and 8 per second is
  // the rate of the glide.
  EXPECT_FLOAT_EQ(stick->radius, 40.0f);
  EXPECT_FLOAT_EQ(stick->autoReturnSpeed, 8.0f);
  EXPECT_FALSE(stick->returnToStartPos) << "nothing to glide back from: cleared on the first frame";
}

TEST_F(TouchStick, DirectionIsAUnitVectorWhateverTheDisplacement) {
  struct Case {
    Vec2 pointer;  // window pixels
    Vec2 knob;     // UI units, y up
    Vec2 coordinates;
    Vec2 direction;
  };
  const float h = std::sqrt(0.5f);
  const float r = 40.0f * h;
  // The knob is the pointer's offset from (100, 100) with y flipped, clamped to 40 units; the
  // coordinates are the knob divided by 40, and the direction is the offset normalised. Pointer
  // (100, 80) gives knob (0, 20), coordinates (0, 0.5) and direction (0, 1). Pointer (200, 0) is
  // about 141 units away, so each knob axis becomes 40 × 0.707 = 28.3.
  const std::vector<Case> cases = {
      {{110, 100}, {10, 0}, {0.25f, 0}, {1, 0}},  // small push: full speed all the same
      {{100, 80}, {0, 20}, {0, 0.5f}, {0, 1}},    // screen y down is stick y up
      {{200, 0}, {r, r}, {h, h}, {h, h}},         // beyond the radius: on the circle
      {{100, 100}, {0, 0}, {0, 0}, {0, 0}},       // dead centre: no direction, no NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointer.x << ", " << c.pointer.y);
    // No release comes between cases: each press places the knob afresh, wherever the last case
    // left it.
    stick->onPointerDown(at(c.pointer.x, c.pointer.y));
    EXPECT_NEAR(rects->handlePosition().x, c.knob.x, 1e-4f);
    EXPECT_NEAR(rects->handlePosition().y, c.knob.y, 1e-4f);
    EXPECT_NEAR(stick->Coordinates().x, c.coordinates.x, 1e-5f);
    EXPECT_NEAR(stick->Coordinates().y, c.coordinates.y, 1e-5f);
    EXPECT_NEAR(im->dir.x, c.direction.x, 1e-6f);
    EXPECT_NEAR(im->dir.y, c.direction.y, 1e-6f);
    // Clearing just before a single frame shows that one frame raises exactly one move, even for
    // the dead centre, where the move is zero.
    clearEvents();
    step();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(glm::length(moves[0]), glm::length(c.direction), 1e-6f);
  }
}

TEST_F(TouchStick, DragFollowsThePointerAndReleaseGlidesBackAndStops) {
  stick->onPointerDown(at(110, 100));
  stick->onPointerDrag(at(100, 300));  // far below: clamped to (0, -40)
  EXPECT_NEAR(rects->handlePosition().y, -40.0f, 1e-4f);
  EXPECT_EQ(im->dir, Vec2(0, -1));
  // The knob must not start its glide while the finger is merely still, so frames without any
  // pointer event have to change nothing.
  step(5);
  EXPECT_EQ(rects->handlePosition(), Vec2(0, -40)) << "held: the knob stays";
  EXPECT_EQ(im->dir, Vec2(0, -1));

  stick->onPointerUp(at(100, 300));
  EXPECT_TRUE(stick->returnToStartPos);
  clearEvents();
  step();
  // One frame covers 8/60 = 0.133 of the remaining way, which takes the knob from −40 to about
  // −34.7.
  EXPECT_NEAR(rects->handlePosition().y, -40.0f * (1.0f - 8.0f / 60.0f), 1e-3f) << "exponential glide";
  EXPECT_EQ(im->dir, Vec2(0.0f));
  step();
  ASSERT_GE(moves.size(), 1u);
  EXPECT_EQ(moves.back(), Vec2(0.0f)) << "released: the fighter stops";
  // Each frame keeps 0.867 of the distance, so a pure glide from 40 needs about 510 frames, or 8.5
  // s, to get below 1e-30; 30 s leaves ample room.
  simulate(30.0);
  EXPECT_FALSE(stick->returnToStartPos) << "the glide ends";
  EXPECT_LE(glm::length(rects->handlePosition()), 1e-30f);
}

TEST_F(TouchStick, ALongFrameLandsTheKnobOnTheCentreInsteadOfOvershooting) {
  stick->onPointerDown(at(130, 100));
  stick->onPointerUp(at(130, 100));
  // The knob starts at 30, and 30 × (1 − 4) is that −90. With the step fraction capped at 1 the
  // knob lands exactly on zero, which is why the next check can ask for equality.
  w().step(1, 0.5);  // 8/s × 0.5 s = 4: the unclamped glide would land at −90
  EXPECT_EQ(rects->handlePosition(), Vec2(0.0f));
}

TEST_F(TouchStick, AFailedProjectionKeepsTheKnobWhereItWas) {
  class NoPlane : public FlatJoystickRects {
   public:
    std::optional<Vec2> projectOntoBase(const TouchPointerEvent&) const override { return std::nullopt; }
  };
  auto flat = std::make_shared<NoPlane>();
  flat->setHandlePosition({0, 50});
  stick->setRects(flat);
  // With no projection the offset falls back on the knob's present position, (0, 50), clamps it to
  // 40 and writes it back. Had the pointer counted, (0, 0) would have sent the knob up and to the
  // left instead.
  EXPECT_EQ(stick->GetJoystickOffset(at(0, 0)), Vec2(0, 40)) << "still clamped to the radius";
  EXPECT_EQ(flat->handlePosition(), Vec2(0, 40));
}

TEST_F(TouchStick, WithoutAnInputManagerTheStickStillMovesItsKnob) {
  // From here on im points at a destroyed object, so the test reads only the rectangles.
  w().destroyNow(im->object());
  stick->onPointerDown(at(120, 100));
  EXPECT_EQ(rects->handlePosition(), Vec2(20, 0));
  stick->onPointerUp(at(120, 100));
  step(3);
  EXPECT_LT(rects->handlePosition().x, 20.0f);
}

// [SECTION] buttons

TEST_F(TouchStick, ButtonsRaiseTheirActionsAndNoneIsStillRaised) {
  auto& punch = spawnWith<UIButton>("PunchButton");
  EXPECT_EQ(punch.actionDown, A::NONE);
  EXPECT_EQ(punch.actionUp, A::NONE);
  punch.actionDown = A::PUNCH;
  punch.onPointerDown(at(0, 0));
  EXPECT_TRUE(punch.pressed);
  punch.onPointerUp(at(0, 0));
  EXPECT_FALSE(punch.pressed);
  // Both actions arrive without a frame being run, and a release is reported even though its
  // action is NONE.
  EXPECT_EQ(actions, (std::vector<A>{A::PUNCH, A::NONE}));
}

TEST_F(TouchStick, ADefendButtonWritesTheFlagEveryFrame) {
  auto& defend = spawnWith<UIButton>("DefendButton");
  defend.updateEveryFrame = true;
  step();
  // Sets the flag by hand while the button is idle, so that only the button's own update can clear
  // it again.
  InputManager::OnDefendButtonPress(true);
  step();
  EXPECT_FALSE(InputManager::defendKeyDown) << "on a touch device the button overwrites the flag each frame";
  defend.onPointerDown(at(0, 0));
  step();
  EXPECT_TRUE(InputManager::defendKeyDown);
  defend.onPointerUp(at(0, 0));
  step();
  EXPECT_FALSE(InputManager::defendKeyDown);
}

// Without a touch screen the flag has two holders, the key and the button, and stays up while
// either one holds it. The button is pressed before the key is let go, so the flag passes from one
// to the other without dropping.
TEST_F(InputLayer, OnDesktopTheDefendButtonAndTheDefendKeyBothHoldTheFlag) {
  manager(/*touchScreen=*/false);
  auto& defend = spawnWith<UIButton>("DefendButton");
  defend.updateEveryFrame = true;
  step();
  script("key down z");
  step(2);
  EXPECT_TRUE(InputManager::defendKeyDown) << "an idle defend button does not cancel the key";
  defend.onPointerDown({});
  script("key up z");
  step(2);
  EXPECT_TRUE(InputManager::defendKeyDown) << "nor the idle key the button";
  // No pointer-up ever reaches the button here, so disabling it has to release its hold, or the
  // fighter would go on defending.
  defend.object().setActive(false);  // the touch controls screen closes while the button is held
  step();
  EXPECT_FALSE(InputManager::defendKeyDown);
}

// [SECTION] on a canvas, through the UI toolkit's pointer events

/// A touch device whose canvas (1920 x 1080 units) holds a stick (base 300 units at (300, 300) from the
/// bottom left, knob 120, radius 100) and a punch button at the bottom right.
class CanvasControls : public test::InputLayer {
 protected:
  CanvasControls() {
    im = &manager(/*touchScreen=*/true);
    auto& root = spawn("Controls");
    root.addComponent<Canvas>();
    auto& base = spawn("Joystick", &root.transform());
    base.addComponent<UiRect>()->pin({0, 0}, {0.5f, 0.5f}, {300, 300}, {300, 300});
    base.addComponent<UiImage>();
    auto& knob = spawn("Handle", &root.transform());  // parented to the base on enable
    knob.addComponent<UiRect>()->size = {120, 120};
    // The knob is drawn over the base and would otherwise catch the press meant for the stick
    // underneath.
    knob.addComponent<UiImage>()->raycastTarget = false;
    stick = base.addComponent<UIJoystick>();
    stick->radius = 100.0f;
    stick->handle = knob.getComponent<UiRect>();
    stick->onDisable();  // re-run enable now that the knob is authored
    stick->onEnable();
    auto& button = spawn("PunchButton", &root.transform());
    button.addComponent<UiRect>()->pin({1, 0}, {0.5f, 0.5f}, {-200, 200}, {200, 200});
    button.addComponent<UiImage>();
    punch = button.addComponent<UIButton>();
    punch->actionDown = INPUTACTION::PUNCH;
    ui = &w().requireSystem<UiSystem>();
    ui->setScreenSize(screen);
    // The frame lays out the rectangles for the new screen size; centreOf has nothing valid to
    // read before that.
    step();
    clearEvents();
  }
  // Gives window pixels, y down, ready for injectPointer. The named object must exist and carry a
  // UiRect.
  Vec2 centreOf(const char* name) {
    return w().findObject(name)->getComponent<UiRect>()->screenRect().center();
  }
  // This is in canvas units with y up, unlike the window pixels that are injected; the two agree
  // in size only at canvas scale 1.
  Vec2 knob() const { return stick->handle->anchoredPosition; }

  Vec2 screen{1920.0f, 1080.0f};
  InputManager* im = nullptr;
  UIJoystick* stick = nullptr;
  UIButton* punch = nullptr;
  UiSystem* ui = nullptr;
};

TEST_F(CanvasControls, TheStickTakesItsOwnRectanglesOnEnable) {
  EXPECT_EQ(stick->parentRect.get(), stick->getComponent<UiRect>());
  EXPECT_EQ(stick->handle->transform().parent(), &stick->transform());
  auto* rects = dynamic_cast<CanvasJoystickRects*>(&stick->rects());
  ASSERT_NE(rects, nullptr);
  EXPECT_EQ(rects->base().get(), stick->parentRect.get());
  EXPECT_EQ(rects->knob().get(), stick->handle.get());
}

TEST_F(CanvasControls, OneFingerSteersWhileAnotherPunches) {
  const Vec2 base = centreOf("Joystick"), button = centreOf("PunchButton");
  // Injected pointers take effect in the next step, so both fingers go down within the same frame.
  ui->injectPointer(1, base.x + 30, base.y, true);
  ui->injectPointer(2, button.x, button.y, true);
  step();
  EXPECT_NEAR(knob().x, 30.0f, 1e-3f);
  EXPECT_EQ(im->dir, Vec2(1, 0));
  EXPECT_TRUE(punch->pressed);
  EXPECT_EQ(actions, std::vector<A>{A::PUNCH});

  // The stick finger leaves the base and goes up and left: it still steers, on the rim.
  ui->injectPointer(1, base.x - 400, base.y - 400, true);
  ui->injectPointer(2, button.x, button.y, false);
  step();
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(knob().x, -100.0f * h, 1e-3f);
  EXPECT_NEAR(knob().y, 100.0f * h, 1e-3f) << "window y down is stick y up";
  EXPECT_NEAR(im->dir.x, -h, 1e-6f);
  EXPECT_NEAR(im->dir.y, h, 1e-6f);
  EXPECT_FALSE(punch->pressed);
  EXPECT_EQ(actions, (std::vector<A>{A::PUNCH, A::NONE}));
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(glm::length(moves.back()), 1.0f, 1e-6f);

  ui->injectPointer(1, base.x - 400, base.y - 400, false);
  step();
  EXPECT_TRUE(stick->returnToStartPos);
  EXPECT_EQ(im->dir, Vec2(0.0f));
  // Two seconds are 120 frames at 0.867 each, which shrinks 100 units to a few millionths, far
  // below the tolerance.
  simulate(2.0);
  EXPECT_LT(glm::length(knob()), 1e-3f) << "the knob glides back";
  EXPECT_EQ(moves.back(), Vec2(0.0f));
}

TEST_F(CanvasControls, PressesElsewhereReachNeitherControl) {
  // Over the knob (which takes no pointers itself) the press is the stick's; off the base it is nobody's.
  const Vec2 base = centreOf("Joystick");
  // The base reaches 150 units from its centre, so 400 to the right misses it. This finger goes
  // down first, which shows that a stray press does not claim the stick ahead of pointer 4.
  ui->injectPointer(3, base.x + 400, base.y, true);
  ui->injectPointer(4, base.x, base.y - 10, true);
  step();
  EXPECT_NEAR(knob().y, 10.0f, 1e-3f) << "pointer 4 took the stick";
  ui->injectPointer(3, base.x + 500, base.y, true);
  step();
  EXPECT_NEAR(knob().x, 0.0f, 1e-3f) << "pointer 3 went down off the base: its drags are not the stick's";
  EXPECT_TRUE(actions.empty());
}

TEST_F(CanvasControls, TheKnobLandsUnderTheFingerWhateverTheScaleAndPivots) {
  struct Case {
    Vec2 screen;     // window pixels
    Vec2 basePivot;  // the base's own pivot
    Vec2 knobAnchor;
    Vec2 knobPivot;
  };
  const std::vector<Case> cases = {
      {{1920, 1080}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {{960, 540}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},   // half scale: pixels are not units
      {{1280, 720}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}},        // the base placed by its corner
      {{1280, 720}, {0.5f, 0.5f}, {0.3f, 0.6f}, {0.2f, 0.9f}},  // an off-centre knob
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " pivot " << c.basePivot.x);
    ui->setScreenSize(c.screen);
    stick->parentRect->pivot = c.basePivot;
    stick->handle->anchorMin = stick->handle->anchorMax = c.knobAnchor;
    stick->handle->pivot = c.knobPivot;
    stick->handle->anchoredPosition = Vec2(0.0f);
    // The new pivots and anchors show in screenRect only after a layout pass, and the target below
    // is computed from it.
    ui->updateLayout();
    // The knob's pivot in window pixels. Pivots count y upwards and the window counts it
    // downwards, hence 1 − y.
    const Vec2 at = stick->handle->screenRect().min +
                    stick->handle->screenRect().size() * Vec2(c.knobPivot.x, 1.0f - c.knobPivot.y);
    // At 960 x 540 the scale is 0.5, so the 40 units below are only 20 pixels.
    const float scale = stick->parentRect->canvasScale();
    const Vec2 target = at + Vec2(40.0f, -20.0f) * scale;  // 40 units right, 20 up: inside the radius
    ui->injectPointer(1, target.x, target.y, true);
    step();
    EXPECT_NEAR(knob().x, 40.0f, 1e-2f);
    EXPECT_NEAR(knob().y, 20.0f, 1e-2f);
    ui->updateLayout();
    const UiBox moved = stick->handle->screenRect();
    const Vec2 pivotNow = moved.min + moved.size() * Vec2(c.knobPivot.x, 1.0f - c.knobPivot.y);
    EXPECT_NEAR(pivotNow.x, target.x, 0.05f);
    EXPECT_NEAR(pivotNow.y, target.y, 0.05f);
    // Letting go and waiting out the glide gives the next case a knob at rest.
    ui->injectPointer(1, target.x, target.y, false);
    simulate(2.0);
  }
}

TEST(CanvasJoystickRectsAlone, ProjectsOnlyOntoALaidOutBaseAndKeepsAMissingKnobsPosition) {
  World world(WorldConfig{1, true});
  auto& o = world.createObject("Base");
  auto* base = o.addComponent<UiRect>();
  TouchPointerEvent e;
  e.position = {10, 10};
  EXPECT_FALSE(CanvasJoystickRects(base, nullptr).projectOntoBase(e)) << "not laid out yet";
  EXPECT_FALSE(CanvasJoystickRects(nullptr, nullptr).projectOntoBase(e));
  // The window's y is flipped within a height of 100, so 10 becomes 90; measured from the base's
  // centre (50, 50), the point is (10 − 50, 90 − 50) = (−40, 40).
  base->setLayout({{0, 0}, {100, 100}}, 1.0f, 100.0f);
  CanvasJoystickRects knobless(base, nullptr);
  const auto p = knobless.projectOntoBase(e);  // window (10, 10) is canvas (10, 90)
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, Vec2(-40, 40));
  // With no knob to move, the rectangles object itself has to remember the position.
  knobless.setHandlePosition({3, 4});
  EXPECT_EQ(knobless.handlePosition(), Vec2(3, 4));
  e.position = {std::numeric_limits<float>::infinity(), 0};
  EXPECT_FALSE(knobless.projectOntoBase(e));
}

}  // namespace
}  // namespace kb
