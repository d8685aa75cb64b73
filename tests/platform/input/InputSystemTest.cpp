/*
 * Runs the input system inside a headless world, where stepping a frame takes the place of calling
 * the poll by hand. Script lines and window events are queued between frames and must show up in
 * the process-wide Input after the next step().
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "testing/HeadlessWorld.h"

namespace kb {
namespace {

class InputInWorld : public test::HeadlessWorld {
 protected:
  InputInWorld() : system(w().requireSystem<InputSystem>()) {}
  // Input outlives the world, so keys left held here would reach the next test.
  ~InputInWorld() override { Input::instance().reset(); }
  InputSystem& system;
};

TEST_F(InputInWorld, QueuedCommandsLandInTheNextFrameAndFlagsLastOneFrame) {
  std::string error;
  ASSERT_TRUE(queueScriptCommand("key down c", &error)) << error;
  ASSERT_TRUE(queueScriptCommand("pointer down 1 200 600", &error)) << error;
  Input& in = system.input();
  EXPECT_FALSE(in.keyHeld(Key::C)) << "nothing is applied between frames";
  step();
  EXPECT_TRUE(in.keyPressed(Key::C) && in.keyHeld(Key::C));
  EXPECT_TRUE(in.pointer(1) && in.pointer(1)->pressed);
  step();
  EXPECT_FALSE(in.keyPressed(Key::C));
  EXPECT_TRUE(in.keyHeld(Key::C));
  EXPECT_FALSE(in.pointer(1)->pressed);
}

TEST_F(InputInWorld, QueuedWindowEventsLandInTheNextFrame) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  InputSystem::queueWindowEvent(&e);
  step();
  EXPECT_TRUE(Input::instance().keyPressed("space"));
}

TEST_F(InputInWorld, RampedAxesAdvanceWithTheFrameTime) {
  // The shipped "Horizontal" ramps at 3 units per second.
  std::string error;
  ASSERT_TRUE(queueScriptCommand("key down right", &error));
  // Ten frames of 1/60 s at 3 units per second give 0.5. Twenty more would reach 1.5, but the axis
  // stops at 1.
  step(10);
  EXPECT_NEAR(Input::instance().axis("Horizontal"), 0.5f, 1e-4f);
  step(20);
  EXPECT_FLOAT_EQ(Input::instance().axis("Horizontal"), 1.0f);
}

TEST_F(InputInWorld, HeadlessRunsNeverStartTheWindowingLibrary) {
  std::string error;
  ASSERT_TRUE(queueScriptCommand("pointer down 0 5 5", &error));
  step(3);
  EXPECT_FALSE(Input::instance().hasTouchScreen());
  EXPECT_FALSE(Input::instance().devicesAttached());
  // SDL_WasInit returns a mask of the running subsystems, so 0 means that none was started.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

}  // namespace
}  // namespace kb
