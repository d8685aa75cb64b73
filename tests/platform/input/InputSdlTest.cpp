// Window events built by hand, as the window layer hands them over.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace kb {
namespace {

// The event is zeroed first, so fields not set here have a known value. A nonzero repeat marks a
// key down that the system generates while the key stays held.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  return e;
}

// which tells a real mouse from the copies SDL makes out of touches; those carry
// SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// x and y are fractions of the window from 0 to 1, as SDL reports fingers, and not pixels. A
// finger is identified by device and id together, so a test can reuse an id on another device.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 42) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// pad is the joystick instance id, which the device-removed event carries too.
SDL_Event controllerButton(Uint32 type, SDL_JoystickID pad, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.which = pad;
  e.cbutton.button = button;
  return e;
}

// value covers the signed 16-bit range, -32768 to 32767, with up negative on the Y axes.
SDL_Event controllerAxis(SDL_JoystickID pad, Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

// For a size change, data1 and data2 are the new width and height.
SDL_Event windowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

// Each test gets an Input of its own and applies events directly, without queue or poll. Frames
// therefore advance only where a test calls beginFrame(), except in the queue test, which polls.
class InputSdl : public ::testing::Test {
 protected:
  void apply(const SDL_Event& e) { input.applySdlEvent(&e); }
  Input input;
};

TEST_F(InputSdl, KeycodesMapToKeyNames) {
  const std::pair<SDL_Keycode, const char*> table[] = {{SDLK_LEFT, "left"},
                                                       {SDLK_RIGHT, "right"},
                                                       {SDLK_UP, "up"},
                                                       {SDLK_DOWN, "down"},
                                                       {SDLK_c, "c"},
                                                       {SDLK_x, "x"},
                                                       {SDLK_z, "z"},
                                                       {SDLK_d, "d"},
                                                       {SDLK_SPACE, "space"},
                                                       {SDLK_RETURN, "return"},
                                                       {SDLK_ESCAPE, "escape"},
                                                       {SDLK_F11, "f11"},
                                                       {SDLK_0, "0"},
                                                       {SDLK_9, "9"},
                                                       {SDLK_a, "a"},
                                                       {SDLK_LSHIFT, "left shift"},
                                                       {SDLK_KP_ENTER, "keypad enter"}};
  for (const auto& [sym, name] : table) {
    // A new frame for each row clears the pressed and released flags of the row before.
    input.beginFrame();
    apply(keyEvent(SDL_KEYDOWN, sym));
    EXPECT_TRUE(input.keyPressed(name)) << name;
    EXPECT_TRUE(input.keyHeld(name)) << name;
    apply(keyEvent(SDL_KEYUP, sym));
    EXPECT_TRUE(input.keyReleased(name)) << name;
    EXPECT_FALSE(input.keyHeld(name)) << name;
  }
}

TEST_F(InputSdl, KeyRepeatsAndUnmappedKeysChangeNothing) {
  apply(keyEvent(SDL_KEYDOWN, SDLK_c));
  // Drops the pressed flag of the first key down, so a flag seen afterwards could only come from
  // the repeat.
  input.beginFrame();
  apply(keyEvent(SDL_KEYDOWN, SDLK_c, /*repeat=*/1));
  EXPECT_FALSE(input.keyPressed(Key::C));
  EXPECT_TRUE(input.keyHeld(Key::C));
  apply(keyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK));
  // Caps lock has no Key here, so the event must not show up as a press of some other key either.
  for (int i = 1; i < kKeyCount; ++i)
    EXPECT_FALSE(input.keyPressed(static_cast<Key>(i))) << keyName(static_cast<Key>(i));
}

TEST_F(InputSdl, ControllerButtonsAreJoystickButtons) {
  // In these rows the joystick button number equals SDL's own button value, for example 6 for
  // START.
  const std::pair<Uint8, Key> table[] = {{SDL_CONTROLLER_BUTTON_A, Key::JoystickButton0},
                                         {SDL_CONTROLLER_BUTTON_B, Key::JoystickButton1},
                                         {SDL_CONTROLLER_BUTTON_X, Key::JoystickButton2},
                                         {SDL_CONTROLLER_BUTTON_Y, Key::JoystickButton3},
                                         {SDL_CONTROLLER_BUTTON_START, Key::JoystickButton6}};
  for (const auto& [button, key] : table) {
    input.beginFrame();
    apply(controllerButton(SDL_CONTROLLERBUTTONDOWN, 5, button));
    EXPECT_TRUE(input.keyPressed(key)) << keyName(key);
    apply(controllerButton(SDL_CONTROLLERBUTTONUP, 5, button));
    EXPECT_TRUE(input.keyReleased(key)) << keyName(key);
    EXPECT_FALSE(input.keyHeld(key)) << keyName(key);
  }
  apply(controllerButton(SDL_CONTROLLERBUTTONDOWN, 5, 200));  // out of range: ignored
}

TEST_F(InputSdl, ControllerAxesFeedTheJoypadAxes) {
  // Full travel must reach exactly 1 at both ends, although the raw limits differ (32767 and
  // -32768). SDL counts up as negative, so the Up-Down axis flips the sign to make up +1.
  apply(controllerAxis(9, SDL_CONTROLLER_AXIS_LEFTX, 32767));
  apply(controllerAxis(9, SDL_CONTROLLER_AXIS_LEFTY, -32768));  // stick up
  EXPECT_FLOAT_EQ(input.axis("Joypad Left-Right"), 1.0f);
  EXPECT_FLOAT_EQ(input.axis("Joypad Up-Down"), 1.0f);
  // 3000 of 32767 is about 0.09 of full travel, and it must read as exactly 0, not as a small
  // drift.
  apply(controllerAxis(9, SDL_CONTROLLER_AXIS_LEFTX, 3000));  // inside the dead zone
  EXPECT_EQ(input.axis("Joypad Left-Right"), 0.0f);
  apply(controllerAxis(9, SDL_CONTROLLER_AXIS_RIGHTX, 32767));  // another stick
  EXPECT_EQ(input.axis("Joypad Left-Right"), 0.0f);

  apply(controllerButton(SDL_CONTROLLERBUTTONDOWN, 9, SDL_CONTROLLER_BUTTON_A));
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 9;
  // Puts the button press in an earlier frame, so the release seen below belongs to the removal.
  input.beginFrame();
  apply(removed);
  // Up-Down was still at 1 from the stick event above. An unplugged pad sends no centring or
  // button-up events, so the removal itself has to let go of everything.
  EXPECT_EQ(input.axis("Joypad Up-Down"), 0.0f);
  EXPECT_TRUE(input.keyReleased(Key::JoystickButton0));
}

TEST_F(InputSdl, MouseIsPointerZeroAndTouchCopiesAreIgnored) {
  input.beginFrame();
  apply(mouseMotion(10, 20));
  apply(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
  // The right button sets its own key, "mouse 1", but adds no pointer; the count at the end is
  // still 1.
  apply(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20));
  auto p = input.pointer(kMousePointerId);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->held && p->pressed);
  EXPECT_EQ(p->position, Vec2(10, 20));
  EXPECT_TRUE(input.keyHeld("mouse 0"));
  EXPECT_TRUE(input.keyHeld("mouse 1"));

  input.beginFrame();
  // SDL also reports touches as mouse events. The fingers arrive as finger events already, so
  // taking these copies too would count one touch twice and here would lift the real mouse button.
  apply(mouseMotion(300, 400, SDL_TOUCH_MOUSEID));
  apply(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 400, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(input.pointer(0)->held);
  EXPECT_FALSE(input.pointer(0)->moved);
  apply(mouseMotion(15, 20));
  apply(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 15, 20));
  p = input.pointer(kMousePointerId);
  EXPECT_TRUE(p->released && !p->held && p->moved);
  // 15 - 10 = 5. Had the copied motion to 300, 400 been taken, the pointer would have been marked
  // as moved before this.
  EXPECT_EQ(p->delta, Vec2(5, 0));
  EXPECT_EQ(input.pointers().size(), 1u);
}

TEST_F(InputSdl, TwoFingersAreTwoPointersInWindowPixels) {
  // The size is needed before the first finger, because positions are scaled by it: 0.2 * 1000 =
  // 200 and 0.4 * 500 = 200 for the first one.
  input.setWindowSize(1000, 500);
  input.beginFrame();
  apply(finger(SDL_FINGERDOWN, 111, 0.2f, 0.4f));
  apply(finger(SDL_FINGERDOWN, 222, 0.8f, 0.5f));
  ASSERT_EQ(input.pointers().size(), 2u);
  // Finger ids start at 1, since 0 belongs to the mouse, and are given out in order of touch
  // whatever SDL's own numbers are.
  EXPECT_EQ(input.pointer(1)->position, Vec2(200, 200));
  EXPECT_EQ(input.pointer(2)->position, Vec2(800, 250));
  EXPECT_TRUE(input.hasTouchScreen());

  input.beginFrame();
  apply(finger(SDL_FINGERMOTION, 111, 0.3f, 0.4f));
  apply(finger(SDL_FINGERUP, 222, 0.8f, 0.5f));
  EXPECT_EQ(input.pointer(1)->position, Vec2(300, 200));
  EXPECT_TRUE(input.pointer(1)->held && input.pointer(1)->moved);
  EXPECT_TRUE(input.pointer(2)->released);
  // The lifted finger's id is still in use this frame: a new finger gets 3.
  apply(finger(SDL_FINGERDOWN, 333, 0.5f, 0.5f));
  EXPECT_TRUE(input.pointer(3) && input.pointer(3)->pressed);

  // The released pointer 2 lasted through the frame of its release, so that readers could see it.
  // It goes away here and its id becomes free.
  input.beginFrame();
  EXPECT_FALSE(input.pointer(2));
  apply(finger(SDL_FINGERDOWN, 444, 0.1f, 0.1f));  // lowest free id again
  EXPECT_TRUE(input.pointer(2) && input.pointer(2)->pressed);
  // The same finger number on another touch device is another finger.
  apply(finger(SDL_FINGERDOWN, 111, 0.9f, 0.9f, /*device=*/43));
  // Ids 1, 2 and 3 are taken by fingers 111, 444 and 333 of the first device, so this one gets 4.
  EXPECT_TRUE(input.pointer(4));
  // Motion of an unknown finger and a touch copy of the mouse are ignored.
  apply(finger(SDL_FINGERMOTION, 999, 0.5f, 0.5f));
  apply(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  EXPECT_EQ(input.pointers().size(), 4u);
}

TEST_F(InputSdl, WindowResizeAndFocusLoss) {
  apply(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360));
  EXPECT_EQ(input.windowSize(), Vec2(640, 360));
  apply(keyEvent(SDL_KEYDOWN, SDLK_LEFT));
  apply(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
  apply(controllerButton(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_B));
  // Separates the presses from the focus loss, so the released flags below come from the latter.
  input.beginFrame();
  // Without focus the window may never see the matching up events. Keys, pad buttons and the mouse
  // pointer are therefore all released here, or they would stay stuck.
  apply(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(input.keyHeld(Key::Left));
  EXPECT_TRUE(input.keyReleased(Key::Left));
  EXPECT_FALSE(input.keyHeld(Key::JoystickButton1));
  EXPECT_FALSE(input.pointer(0)->held);
  EXPECT_TRUE(input.pointer(0)->released);
}

TEST_F(InputSdl, QueuedEventsLandAfterTheFrameStarts) {
  // Both events go into one poll, which must show the press as well as the release.
  const SDL_Event down = keyEvent(SDL_KEYDOWN, SDLK_SPACE), up = keyEvent(SDL_KEYUP, SDLK_SPACE);
  input.queueSdlEvent(&down);
  input.queueSdlEvent(&up);
  InputCommand left;
  ASSERT_TRUE(parseInputCommand("key down left", left, nullptr));
  // Scripted commands and window events can be queued side by side and land in the same poll.
  input.queueCommand(left);
  EXPECT_FALSE(input.keyPressed(Key::Space));  // nothing applied before the poll
  input.pollFrame(1.0 / 60.0);
  EXPECT_TRUE(input.keyPressed(Key::Space));
  EXPECT_TRUE(input.keyReleased(Key::Space));
  EXPECT_TRUE(input.keyHeld(Key::Left));
  // A poll with nothing queued still starts a new frame and so clears the flags.
  input.pollFrame(1.0 / 60.0);
  EXPECT_FALSE(input.keyPressed(Key::Space));
  // Null events must be harmless on both paths; reaching the end of the test is the check.
  input.applySdlEvent(nullptr);
  input.queueSdlEvent(nullptr);
}

}  // namespace
}  // namespace kb
