#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "InputTestFixture.h"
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
    stick = base.addComponent<UIJoystick>();
    stick->handle = &knob;
    stick->onDisable();  // re-run enable now that the knob is authored
    stick->onEnable();
    rects = std::make_shared<FlatJoystickRects>(Vec2(100.0f, 100.0f), 1.0f);
    stick->setRects(rects);
    step();
    clearEvents();
  }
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
  EXPECT_EQ(stick->parentRect.get(), &stick->object());
  EXPECT_EQ(stick->handle->transform().parent(), &stick->transform());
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
  const std::vector<Case> cases = {
      {{110, 100}, {10, 0}, {0.25f, 0}, {1, 0}},  // small push: full speed all the same
      {{100, 80}, {0, 20}, {0, 0.5f}, {0, 1}},    // screen y down is stick y up
      {{200, 0}, {r, r}, {h, h}, {h, h}},         // beyond the radius: on the circle
      {{100, 100}, {0, 0}, {0, 0}, {0, 0}},       // dead centre: no direction, no NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointer.x << ", " << c.pointer.y);
    stick->onPointerDown(at(c.pointer.x, c.pointer.y));
    EXPECT_NEAR(rects->handlePosition().x, c.knob.x, 1e-4f);
    EXPECT_NEAR(rects->handlePosition().y, c.knob.y, 1e-4f);
    EXPECT_NEAR(stick->Coordinates().x, c.coordinates.x, 1e-5f);
    EXPECT_NEAR(stick->Coordinates().y, c.coordinates.y, 1e-5f);
    EXPECT_NEAR(im->dir.x, c.direction.x, 1e-6f);
    EXPECT_NEAR(im->dir.y, c.direction.y, 1e-6f);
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
  step(5);
  EXPECT_EQ(rects->handlePosition(), Vec2(0, -40)) << "held: the knob stays";
  EXPECT_EQ(im->dir, Vec2(0, -1));

  stick->onPointerUp(at(100, 300));
  EXPECT_TRUE(stick->returnToStartPos);
  clearEvents();
  step();
  EXPECT_NEAR(rects->handlePosition().y, -40.0f * (1.0f - 8.0f / 60.0f), 1e-3f) << "exponential glide";
  EXPECT_EQ(im->dir, Vec2(0.0f));
  step();
  ASSERT_GE(moves.size(), 1u);
  EXPECT_EQ(moves.back(), Vec2(0.0f)) << "released: the fighter stops";
  simulate(30.0);
  EXPECT_FALSE(stick->returnToStartPos) << "the glide ends";
  EXPECT_LE(glm::length(rects->handlePosition()), 1e-30f);
}

TEST_F(TouchStick, ALongFrameLandsTheKnobOnTheCentreInsteadOfOvershooting) {
  stick->onPointerDown(at(130, 100));
  stick->onPointerUp(at(130, 100));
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
  EXPECT_EQ(stick->GetJoystickOffset(at(0, 0)), Vec2(0, 40)) << "still clamped to the radius";
  EXPECT_EQ(flat->handlePosition(), Vec2(0, 40));
}

TEST_F(TouchStick, WithoutAnInputManagerTheStickStillMovesItsKnob) {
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
  EXPECT_EQ(actions, (std::vector<A>{A::PUNCH, A::NONE}));
}

TEST_F(TouchStick, ADefendButtonWritesTheFlagEveryFrame) {
  auto& defend = spawnWith<UIButton>("DefendButton");
  defend.updateEveryFrame = true;
  step();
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
  defend.object().setActive(false);  // the touch controls screen closes while the button is held
  step();
  EXPECT_FALSE(InputManager::defendKeyDown);
}

}  // namespace
}  // namespace kb
