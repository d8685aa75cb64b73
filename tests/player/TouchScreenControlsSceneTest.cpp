// The touch controls screen as authored (templates/UI/TouchScreenControls.json) in a scene with the
// authored input manager, driven by scripted pointers the way the executable's --script drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "InputTestFixture.h"
#include "combat/UnitState.h"
#include "platform/content/SceneLoader.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "player/UIButton.h"
#include "player/UIJoystick.h"

void PrintTo(INPUTACTION a, std::ostream* os);

namespace kb {
namespace {

using A = INPUTACTION;

class TouchScreenScene : public test::InputLayer {
 protected:
  /// Loads the scene on a device with or without a touch screen and runs its first frames.
  void load(bool touchScreen) {
    ASSERT_TRUE(loadScene(w(), "TouchControlsTest"));
    step();  // the scene starts at the end of this frame; its input manager starts the input module
    Input::instance().setTouchScreenOverride(touchScreen);
    Input::instance().setKeyboardOverride(!touchScreen);  // a phone has no keyboard
    step();
    im = w().findComponent<InputManager>();
    ASSERT_NE(im, nullptr);
    clearEvents();
  }
  /// The centre of the named control of the screen, window pixels.
  Vec2 centreOf(const std::string& name) {
    SceneObject* o = w().findObject(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->getComponent<UiRect>()->screenRect().center() : Vec2(0.0f);
  }
  /// The width of the named control, window pixels.
  float widthOf(const std::string& name) {
    SceneObject* o = w().findObject(name);
    if (!o) return 0.0f;
    const UiBox b = o->getComponent<UiRect>()->screenRect();
    return b.max.x - b.min.x;
  }
  void pointer(const char* verb, int id, Vec2 at) {
    script("pointer " + std::string(verb) + " " + std::to_string(id) + " " + std::to_string(at.x) + " " +
           std::to_string(at.y));
  }
  InputManager* im = nullptr;
};

TEST_F(TouchScreenScene, TheStickDraggedRightAndPunchPressedReachTheEvents) {
  struct Case {
    const char* device;
    bool touchScreen;
    int stickPointer;  // 0 is the mouse
    int punchPointer;
  };
  for (const Case& c : {Case{"phone", true, 1, 2}, Case{"desktop", false, 0, 1}}) {
    SCOPED_TRACE(c.device);
    load(c.touchScreen);
    EXPECT_EQ(im->UseTouchScreenInput, true);
    EXPECT_EQ(im->UseKeyboardInput, !c.touchScreen);
    const Vec2 stick = centreOf("Joystick"), punch = centreOf("PunchButton");
    pointer("down", c.stickPointer, stick);
    step();
    pointer("move", c.stickPointer, stick + Vec2(60.0f, 4.0f));
    pointer("down", c.punchPointer, punch);
    step(2);
    ASSERT_FALSE(moves.empty());
    EXPECT_GT(moves.back().x, 0.99f) << "a rightward unit vector";
    EXPECT_NEAR(glm::length(moves.back()), 1.0f, 1e-5f);
    EXPECT_EQ(actions, std::vector<A>{A::PUNCH});

    pointer("up", c.punchPointer, punch);
    pointer("move", c.stickPointer, stick + Vec2(200.0f, 0.0f));
    step();
    EXPECT_EQ(actions, (std::vector<A>{A::PUNCH, A::NONE}));
    EXPECT_NEAR(moves.back().x, 1.0f, 1e-5f) << "the stick finger still steers";
    EXPECT_NEAR(w().findObject("Handle")->getComponent<UiRect>()->anchoredPosition.x,
                w().findComponent<UIJoystick>()->radius, 1e-3f);

    pointer("up", c.stickPointer, stick + Vec2(200.0f, 0.0f));
    step(2);
    EXPECT_EQ(moves.back(), Vec2(0.0f)) << "released: the fighter stops";
    clearEvents();
  }
}

TEST_F(TouchScreenScene, EveryActionButtonRaisesItsAuthoredActions) {
  load(/*touchScreen=*/true);
  struct Case {
    const char* button;
    std::vector<A> down, up;
  };
  const std::vector<Case> cases = {
      {"PunchButton", {A::PUNCH}, {A::NONE}},        {"KickButton", {A::KICK}, {A::NONE}},
      {"JumpButton", {A::JUMP}, {A::NONE}},          {"DefendButton", {A::DEFEND}, {A::NONE}},
      {"GrabButton", {A::PK_PICKUP}, {A::PK_THROW}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const Vec2 at = centreOf(c.button);
    pointer("down", 3, at);
    step();
    EXPECT_EQ(actions, c.down);
    EXPECT_TRUE(w().findObject(c.button)->getComponent<UIButton>()->pressed);
    EXPECT_EQ(InputManager::defendKeyDown, std::string(c.button) == "DefendButton");
    clearEvents();
    pointer("up", 3, at);
    step();
    EXPECT_EQ(actions, c.up);
    EXPECT_FALSE(InputManager::defendKeyDown);
    clearEvents();
  }
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

// A finger needs about 9 mm: on a 6-inch 16:9 phone the 1080 canvas units of the screen's height are
// 75 mm, so every control is at least 130 units across.
TEST_F(TouchScreenScene, EveryControlIsAFingerWideOnAPhone) {
  load(/*touchScreen=*/true);
  SceneObject* screen = w().findObject("TouchScreenControls");
  ASSERT_NE(screen, nullptr);
  const UiBox whole = screen->getComponent<UiRect>()->screenRect();
  const float unitsPerPixel = 1080.0f / (whole.max.y - whole.min.y);
  SceneObject* throwButton = screen->findChild("ThrowButton");  // shown only while an enemy is carried
  ASSERT_NE(throwButton, nullptr);
  throwButton->setActive(true);
  step();
  for (const char* name : {"Joystick", "PunchButton", "KickButton", "JumpButton", "DefendButton",
                           "GrabButton", "ThrowButton", "PauseButton"}) {
    SCOPED_TRACE(name);
    SceneObject* o = screen->findChild(name);
    ASSERT_NE(o, nullptr);
    const UiBox box = o->getComponent<UiRect>()->screenRect();
    EXPECT_GE((box.max.x - box.min.x) * unitsPerPixel, 130.0f);
  }
}

// The scenes the fighter plays in carry the controls; in touch mode (a touchscreen laptop, --touch) the
// punch button where a headless screenshot shows it punches, and the keys still play.
TEST_F(TouchScreenScene, EveryFighterSceneHasTheControlsWhereTheScreenshotShowsThem) {
  for (const char* scene : {"Arena", "Sandbox"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(loadScene(w(), scene));
    step();
    Input::instance().setTouchScreenOverride(true);
    Input::instance().setKeyboardOverride(true);
    step();
    SceneObject* hero = w().findWithTag("Player");
    ASSERT_NE(hero, nullptr);
    auto* unit = hero->getComponent<UnitState>();
    ASSERT_NE(w().findObject("PunchButton"), nullptr) << "the on-screen controls";

    auto& ui = w().requireSystem<UiSystem>();
    auto& rs = w().requireSystem<RenderSystem>();
    const std::string shot = std::string("build/screenshots/controls_") + scene + ".png";
    std::filesystem::create_directories("build/screenshots");
    std::filesystem::remove(shot);
    rs.requestScreenshot(shot, w().clock().frameCount() + 1);
    step(2);
    const Vec2 punch = centreOf("PunchButton");
    if (!logs.contains("no offscreen GL context")) {
      const Image img = Image::loadFile(shot);
      ASSERT_FALSE(img.empty()) << logs.text();
      EXPECT_EQ(Vec2(img.width, img.height), ui.screenSize()) << "one layout for both";
      // Beside the fist in its middle: the button's red face.
      const float width = widthOf("PunchButton");
      const Color face = img.average(int(punch.x - 0.36f * width) - 4, int(punch.y) - 4, 8, 8);
      EXPECT_GT(face.r, 2.0f * face.g) << "the red punch button is drawn under the pointer";
    }

    simulate(1.0);
    ASSERT_EQ(unit->currentState, UNITSTATE::IDLE);
    pointer("down", 1, punch);
    step(2);
    EXPECT_EQ(unit->currentState, UNITSTATE::PUNCH);
    pointer("up", 1, punch);
    simulate(1.0);
    const float x0 = hero->transform().position().x;
    script("key down left");
    simulate(0.5);
    script("key up left");
    EXPECT_GT(hero->transform().position().x, x0 + 0.5f) << "the keys play in touch mode";
  }
}

}  // namespace
}  // namespace kb
