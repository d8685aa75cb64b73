/*
 * Covers the live input state: keys with several holders, gamepads, named axes, pointers, and an
 * overlay taking the keys away from the game. Device events are fed in by hand, beginFrame marks
 * where one frame ends and the next starts, and queries then report what is held and what changed
 * since that mark. Ramped axes also need updateAxes, which moves them by the elapsed time. Refused
 * calls return false, and several tests read lastError or the captured log for the reason. Nearly
 * every test builds its own Input; the one that uses the shared instance resets it first.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace kb {
namespace {

// One frame of a key's life: the events applied after beginFrame ('d' down, 'u' up, by the keyboard or
// script holder; '1'/'2' down and '!'/'@' up by gamepads 1 and 2), then what the frame reports.
struct FrameStep {
  const char* events;
  bool held, pressed, released;
};

struct KeyFramesCase {
  const char* name;
  std::vector<FrameStep> frames;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// struct with no printer is shown as raw bytes.
void PrintTo(const KeyFramesCase& c, std::ostream* os) { *os << c.name; }

class KeyFrames : public ::testing::TestWithParam<KeyFramesCase> {};

// Plays each frame's events after beginFrame and queries only when all of them are in, so pressed
// and released cover the whole frame, whatever the order of events inside it.
TEST_P(KeyFrames, ReportHeldPressedReleasedPerFrame) {
  Input input;
  const Key key = Key::JoystickButton0;  // the one key every holder can reach
  int frame = 0;
  for (const FrameStep& step : GetParam().frames) {
    input.beginFrame();
    for (const char* e = step.events; *e != 0; ++e) {
      switch (*e) {
        case 'd':
          input.keyDown(key);
          break;
        case 'u':
          input.keyUp(key);
          break;
        case '1':
          input.gamepadButton(1, 0, true);
          break;
        case '!':
          input.gamepadButton(1, 0, false);
          break;
        case '2':
          input.gamepadButton(2, 0, true);
          break;
        case '@':
          input.gamepadButton(2, 0, false);
          break;
      }
    }
    EXPECT_EQ(input.keyHeld(key), step.held) << "frame " << frame;
    EXPECT_EQ(input.keyPressed(key), step.pressed) << "frame " << frame;
    EXPECT_EQ(input.keyReleased(key), step.released) << "frame " << frame;
    ++frame;
  }
}

// A key stays held while at least one holder has it down, and only the first down and the last up
// count as press and release. In TwoGamepadsHoldOneButton, "2" adds a holder without a new press,
// "!" leaves gamepad 2 holding, and only "@" reports the release. A tap inside one frame ("du")
// reports both press and release though the key ends up not held.
INSTANTIATE_TEST_SUITE_P(
    Input, KeyFrames,
    ::testing::Values(
        KeyFramesCase{"PressHoldRelease",
                      {{"d", true, true, false},
                       {"", true, false, false},
                       {"u", false, false, true},
                       {"", false, false, false}}},
        KeyFramesCase{"PressAndReleaseInOneFrame", {{"du", false, true, true}, {"", false, false, false}}},
        KeyFramesCase{"ReleaseAndPressAgainInOneFrame",
                      {{"d", true, true, false}, {"ud", true, true, true}, {"", true, false, false}}},
        KeyFramesCase{"SecondDownIsNotASecondPress",
                      {{"d", true, true, false}, {"d", true, false, false}, {"u", false, false, true}}},
        KeyFramesCase{"UpWithoutDownDoesNothing", {{"u", false, false, false}}},
        KeyFramesCase{"TwoGamepadsHoldOneButton",
                      {{"1", true, true, false},
                       {"2", true, false, false},
                       {"!", true, false, false},
                       {"@", false, false, true}}},
        KeyFramesCase{"KeyboardAndGamepadShareTheKey",
                      {{"d1", true, true, false}, {"u", true, false, false}, {"!", false, false, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Input, KeysAreIndependentAndQueryableByName) {
  Input input;
  input.beginFrame();
  ASSERT_TRUE(input.keyDown("left"));
  ASSERT_TRUE(input.keyDown("C"));  // names ignore case
  EXPECT_TRUE(input.keyHeld(Key::Left));
  EXPECT_TRUE(input.keyHeld("c"));
  EXPECT_TRUE(input.keyPressed("c"));
  EXPECT_FALSE(input.keyHeld("right"));
  EXPECT_FALSE(input.keyHeld(Key::None));
  // An event with an unknown name is refused, and the reason is kept in lastError.
  EXPECT_FALSE(input.keyDown("hyperspace"));
  EXPECT_NE(input.lastError().find("hyperspace"), std::string::npos);

  // A query can only answer false for an unknown name, so the name goes to the log instead, and
  // only once: two queries for 'warp' leave a single line.
  LogCapture log;
  EXPECT_FALSE(input.keyHeld("warp"));
  EXPECT_FALSE(input.keyPressed("warp"));
  EXPECT_EQ(log.count("unknown key name 'warp'"), 1) << log.text();
}

TEST(Input, OutOfRangeKeysAndButtonsAreRefused) {
  Input input;
  EXPECT_FALSE(input.keyHeld(static_cast<Key>(60000)));
  EXPECT_FALSE(input.keyDown(static_cast<Key>(60000)));
  // Buttons run from 0 to 15, so 16 and -1 are the nearest values outside on either side.
  EXPECT_FALSE(input.gamepadButton(1, 16, true));
  EXPECT_FALSE(input.gamepadButton(1, -1, true));
  // Count is the number of axes, one past the last real one, and so is no axis itself.
  EXPECT_FALSE(input.gamepadAxis(1, GamepadAxis::Count, 0.5f));
  EXPECT_EQ(keyName(static_cast<Key>(60000)), "none");
}

TEST(Input, KeyNamesRoundTrip) {
  // Starts at 1 to leave out Key::None. If two keys shared a name, one of them would come back as
  // the other here.
  for (int i = 1; i < kKeyCount; ++i) {
    const auto k = static_cast<Key>(i);
    EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
  }
  // Name lookup ignores case and spaces around the name.
  EXPECT_EQ(keyFromName("  Joystick Button 3 "), Key::JoystickButton3);
  EXPECT_EQ(joystickButton(15), Key::JoystickButton15);
  EXPECT_EQ(joystickButton(16), Key::None);
}

TEST(Input, RemovedGamepadReleasesItsButtonsAndZeroesItsAxes) {
  Input input;
  input.gamepadButton(7, 2, true);
  input.gamepadAxis(7, GamepadAxis::LeftX, 1.0f);
  // Puts the button press into an earlier frame, so the release seen below can come only from the
  // removal.
  input.beginFrame();
  input.gamepadRemoved(7);
  EXPECT_FALSE(input.keyHeld("joystick button 2"));
  EXPECT_TRUE(input.keyReleased("joystick button 2"));
  EXPECT_EQ(input.axis("Joypad Left-Right"), 0.0f);
}

TEST(Input, TakenKeysReadAsNothingAndWhatHappenedUnderTheTakeIsSwallowed) {
  Input input;
  // Everything down before the take, the key, the stick and the mouse button, must vanish from the
  // game's queries once the keys are taken, just like what is pressed during it.
  input.keyDown(Key::Right);  // held from before the take
  input.gamepadAxis(1, GamepadAxis::LeftX, 1.0f);
  input.pointerDown(kMousePointerId, 10, 10);
  input.beginFrame();
  input.takeKeys(true);
  input.keyDown(Key::Return);
  input.gamepadButton(1, 0, true);
  EXPECT_FALSE(input.keyHeld(Key::Right));
  EXPECT_FALSE(input.keyPressed(Key::Return));
  EXPECT_FALSE(input.keyHeld(Key::JoystickButton0));
  EXPECT_EQ(input.axis("Joypad Left-Right"), 0.0f);
  EXPECT_EQ(input.axis("Horizontal"), 0.0f);
  // The game's view of the pointer is emptied, while the full pointer list stays filled.
  EXPECT_FALSE(input.primaryPointer().has_value());
  EXPECT_EQ(input.pointers().size(), 1u) << "the UI still routes the pointer to the overlay";
  EXPECT_TRUE(input.keyPressedUnderTake(Key::Return)) << "the overlay sees its keys";

  // Given back in the frame of a press (the press that closed the overlay): nothing of it shows.
  input.beginFrame();
  input.keyDown(Key::Escape);
  // The order matters: Escape goes down while the keys are still taken, so its press belongs to
  // the overlay even though the take ends in the same frame.
  input.takeKeys(false);
  // One key for each way of being down at this point: pressed in this frame, pressed during the
  // take, held since before it, held by a gamepad, and held through the mouse pointer.
  for (Key k : {Key::Escape, Key::Return, Key::Right, Key::JoystickButton0, Key::Mouse0}) {
    EXPECT_FALSE(input.keyPressed(k)) << keyName(k);
    EXPECT_FALSE(input.keyHeld(k)) << keyName(k) << " still held reads as up until released";
  }
  EXPECT_EQ(input.axis("Horizontal"), 0.0f);
  EXPECT_EQ(input.axis("Joypad Left-Right"), 1.0f) << "the stick is read as it stands";
  input.beginFrame();
  // Releasing the key ends its swallowing without reporting anything, so the press in the next
  // frame is seen as new.
  input.keyUp(Key::Right);
  EXPECT_FALSE(input.keyReleased(Key::Right)) << "its press was never reported, nor is its release";
  input.beginFrame();
  input.keyDown(Key::Right);
  EXPECT_TRUE(input.keyPressed(Key::Right)) << "a new press counts again";
  EXPECT_EQ(input.axis("Horizontal"), 1.0f);
  EXPECT_FALSE(input.keyHeld(Key::Return)) << "still swallowed while held";
  // The release and the new press may share one frame: the up clears the swallowed state and the
  // down after it is reported at once.
  input.keyUp(Key::Return);
  input.keyDown(Key::Return);
  EXPECT_TRUE(input.keyPressed(Key::Return));
}

// [axes]

struct DeadZoneCase {
  float raw, expected;
};

// An axis driven by two keys, with no ramp; tests set the ramp fields they exercise.
AxisDefinition keyAxis(const char* name, Key negative, Key positive) {
  AxisDefinition d;
  d.name = name;
  d.source = AxisSource::Keys;
  d.negative = negative;
  d.positive = positive;
  return d;
}

TEST(InputAxes, StickDeadZoneZeroesSmallValuesAndStretchesTheRest) {
  AxisSettings s;
  // With its source left at the default, the definition reads the left stick's horizontal axis, as
  // the values below show.
  AxisDefinition d;
  d.name = "Stick";
  d.deadZone = 0.2f;
  s.add(d);
  Input input;
  input.setAxisSettings(s);
  // Outside the dead zone the rest of the range is stretched to start from 0: raw 0.6 gives (0.6 -
  // 0.2) / (1 - 0.2) = 0.5. This avoids a jump at the edge, where 0.2 itself gives 0. Raw values
  // beyond 1 are limited to 1.
  for (auto c : {DeadZoneCase{0.0f, 0.0f}, DeadZoneCase{0.1f, 0.0f}, DeadZoneCase{-0.19f, 0.0f},
                 DeadZoneCase{0.2f, 0.0f}, DeadZoneCase{0.6f, 0.5f}, DeadZoneCase{-0.6f, -0.5f},
                 DeadZoneCase{1.0f, 1.0f}, DeadZoneCase{-1.0f, -1.0f}, DeadZoneCase{5.0f, 1.0f}}) {
    input.gamepadAxis(1, GamepadAxis::LeftX, c.raw);
    EXPECT_NEAR(input.axis("Stick"), c.expected, 1e-6f) << "raw " << c.raw;
  }
}

TEST(InputAxes, JoypadAxesExistWithUpPositive) {
  Input input;
  // The device reports up as negative, so the axis has to turn the sign around.
  input.gamepadAxis(3, GamepadAxis::LeftY, -1.0f);  // stick pushed up
  input.gamepadAxis(3, GamepadAxis::LeftX, 1.0f);
  EXPECT_FLOAT_EQ(input.axis("Joypad Up-Down"), 1.0f);
  EXPECT_FLOAT_EQ(input.axis("Joypad Left-Right"), 1.0f);
  input.gamepadAxis(3, GamepadAxis::LeftY, 0.1f);  // resting noise inside the dead zone
  EXPECT_EQ(input.axis("Joypad Up-Down"), 0.0f);
}

TEST(InputAxes, LargestMagnitudeWinsAcrossGamepadsAndDefinitions) {
  AxisSettings s = AxisSettings::defaults();
  // Adding a second definition under an existing name does not replace the first; both feed the
  // same axis.
  s.add(keyAxis("Joypad Left-Right", Key::A, Key::D));
  Input input;
  input.setAxisSettings(s);
  input.gamepadAxis(1, GamepadAxis::LeftX, 0.595f);
  input.gamepadAxis(2, GamepadAxis::LeftX, -0.676f);
  // The raw values fit a dead zone of 0.19: 0.595 becomes 0.405 / 0.81 = 0.5 and -0.676 becomes
  // -0.486 / 0.81 = -0.6. The larger magnitude wins and keeps its sign; the two are not added.
  EXPECT_NEAR(input.axis("Joypad Left-Right"), -0.6f, 1e-3f);
  input.keyDown(Key::D);
  // The key gives a full 1, which beats the stick's 0.6 in the other direction.
  EXPECT_FLOAT_EQ(input.axis("Joypad Left-Right"), 1.0f);
}

TEST(InputAxes, KeyAxisWithoutRampIsInstantAndOppositeKeysCancel) {
  Input input;  // built-in "Horizontal": left / right, no ramp
  EXPECT_EQ(input.axis("Horizontal"), 0.0f);
  input.keyDown(Key::Left);
  EXPECT_EQ(input.axis("Horizontal"), -1.0f);
  input.keyDown(Key::Right);
  // Both keys are down, and -1 and +1 cancel; letting go of one leaves the other in full effect
  // without a new press.
  EXPECT_EQ(input.axis("Horizontal"), 0.0f);
  input.keyUp(Key::Left);
  EXPECT_EQ(input.axis("Horizontal"), 1.0f);
}

TEST(InputAxes, KeyAxisRampsWithSensitivityGravityAndSnap) {
  AxisSettings s = AxisSettings::defaults();
  AxisDefinition d = keyAxis("Ramp", Key::Left, Key::Right);
  // Sensitivity is the rate per second while a key is held: 2 x 0.125 s = 0.25 a step.
  d.sensitivity = 2.0f;
  // Gravity is the rate back to 0 once no key is held: 4 x 0.125 s = 0.5 a step, so 0.5 reaches 0
  // in one step and -0.25 stops at 0 without crossing it.
  d.gravity = 4.0f;
  // With snap, turning round starts from 0: at 0.5, a step to the left gives -0.25 and not 0.25.
  d.snap = true;
  s.add(d);
  Input input;
  input.setAxisSettings(s);

  struct Step {
    const char* hold;  // "r", "l" or ""
    float expected;
  };
  // Each step: set the held keys, advance 0.125 s.
  const Step steps[] = {{"r", 0.25f}, {"r", 0.5f},  {"", 0.0f},
                        {"r", 0.25f}, {"r", 0.5f},  {"l", -0.25f},  // snap: through 0 at once, then ramp
                        {"", 0.0f},   {"r", 0.25f}, {"r", 0.5f},
                        {"r", 0.75f}, {"r", 1.0f},  {"r", 1.0f}};
  int i = 0;
  for (const Step& step : steps) {
    input.beginFrame();
    std::string hold = step.hold;
    // Both keys are set on every step, so each step fully states what is held. A repeated down is
    // no second press, and an up for a key that is not down does nothing.
    hold == "r" ? input.keyDown(Key::Right) : input.keyUp(Key::Right);
    hold == "l" ? input.keyDown(Key::Left) : input.keyUp(Key::Left);
    input.updateAxes(0.125);
    EXPECT_NEAR(input.axis("Ramp"), step.expected, 1e-6f) << "step " << i;
    ++i;
  }
}

TEST(InputAxes, GravityRampsBackToZero) {
  AxisSettings s;
  AxisDefinition d = keyAxis("Glide", Key::Left, Key::Right);
  d.gravity = 2.0f;  // instant press, ramped release
  s.add(d);
  Input input;
  input.setAxisSettings(s);
  input.keyDown(Key::Right);
  // Reading before any update already shows the key, so an instant press does not wait for the
  // next updateAxes.
  EXPECT_EQ(input.axis("Glide"), 1.0f);  // before any updateAxes
  input.updateAxes(0.1);
  input.keyUp(Key::Right);
  input.updateAxes(0.25);
  // Falls at 2 per second for 0.25 s, from 1 to 0.5. The full second after that would take off 2
  // more, but the axis stops at exactly 0.
  EXPECT_NEAR(input.axis("Glide"), 0.5f, 1e-6f);
  input.updateAxes(1.0);
  EXPECT_EQ(input.axis("Glide"), 0.0f);
}

TEST(InputAxes, OverrideBeatsDevicesUntilCleared) {
  Input input;
  input.gamepadAxis(1, GamepadAxis::LeftX, 1.0f);
  ASSERT_TRUE(input.setAxis("Joypad Left-Right", -0.1f));  // no dead zone on overrides
  EXPECT_FLOAT_EQ(input.axis("Joypad Left-Right"), -0.1f);
  // Overrides are limited to the range -1 to 1, so -3 reads as -1.
  ASSERT_TRUE(input.setAxis("Joypad Left-Right", -3.0f));
  EXPECT_FLOAT_EQ(input.axis("Joypad Left-Right"), -1.0f);
  ASSERT_TRUE(input.clearAxis("Joypad Left-Right"));
  // The stick was never moved back, so clearing the override brings its value of 1 into view
  // again.
  EXPECT_FLOAT_EQ(input.axis("Joypad Left-Right"), 1.0f);

  // NaN compares false with every number, so limiting the range would not catch it; it has to be
  // refused outright.
  EXPECT_FALSE(input.setAxis("Joypad Left-Right", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(input.setAxis("Warp", 1.0f));
  EXPECT_NE(input.lastError().find("unknown axis 'Warp'"), std::string::npos);
  LogCapture log;
  EXPECT_EQ(input.axis("Warp"), 0.0f);
  // The same unknown axis is asked for twice, and the log must still hold one line.
  EXPECT_EQ(input.axis("Warp"), 0.0f);
  EXPECT_EQ(log.count("unknown axis 'Warp'"), 1) << log.text();
}

// [pointers]

TEST(InputPointers, TwoTouchPointersMoveAndLiftIndependently) {
  Input input;
  input.beginFrame();
  ASSERT_TRUE(input.pointerDown(1, 100, 600));
  ASSERT_TRUE(input.pointerDown(2, 900, 600));
  ASSERT_EQ(input.pointers().size(), 2u);

  input.beginFrame();
  // The delta is measured from the position in the previous frame: (130, 590) - (100, 600) = (30,
  // -10).
  ASSERT_TRUE(input.pointerMove(1, 130, 590));
  auto p1 = input.pointer(1), p2 = input.pointer(2);
  ASSERT_TRUE(p1 && p2);
  EXPECT_TRUE(p1->held && p1->moved && !p1->pressed);
  EXPECT_EQ(p1->position, Vec2(130, 590));
  EXPECT_EQ(p1->delta, Vec2(30, -10));
  EXPECT_TRUE(p2->held && !p2->moved);
  EXPECT_EQ(p2->position, Vec2(900, 600));

  input.beginFrame();
  // A lifted finger stays listed for the frame of its release, so readers can see released with
  // held off, and is gone after the next beginFrame.
  ASSERT_TRUE(input.pointerUp(1, 130, 590));
  p1 = input.pointer(1);
  ASSERT_TRUE(p1);
  EXPECT_TRUE(p1->released && !p1->held);
  EXPECT_TRUE(input.pointer(2)->held);

  input.beginFrame();
  EXPECT_FALSE(input.pointer(1));
  EXPECT_TRUE(input.pointer(2));
}

TEST(InputPointers, DownAndUpInOneFrameReportBoth) {
  Input input;
  input.beginFrame();
  input.pointerDown(3, 10, 10);
  // Lifting at a different x than the touch counts as movement, even without a pointerMove in
  // between.
  input.pointerUp(3, 12, 10);
  auto p = input.pointer(3);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->pressed && p->released && !p->held && p->moved);
  // A tap that began and ended within this frame is still the primary pointer, so a reader that
  // looks once a frame does not miss it.
  EXPECT_EQ(input.primaryPointer()->id, 3);
}

TEST(InputPointers, BadPointerCallsAreRefused) {
  Input input;
  // Unlike the mouse, a finger has no hover, so a move for an id that is not down has nothing to
  // act on.
  EXPECT_FALSE(input.pointerMove(4, 1, 1));  // a finger that is not down
  EXPECT_FALSE(input.pointerUp(4, 1, 1));
  EXPECT_FALSE(input.pointerDown(-1, 1, 1));
  EXPECT_FALSE(input.pointerDown(1, std::numeric_limits<float>::infinity(), 1));
  ASSERT_TRUE(input.pointerDown(4, 1, 1));
  // A second down for the same id is refused and must not add a second entry, which the size test
  // at the end confirms.
  EXPECT_FALSE(input.pointerDown(4, 2, 2));
  EXPECT_NE(input.lastError().find("already down"), std::string::npos);
  EXPECT_TRUE(input.pointers().size() == 1u);
}

// Pointer 0 is the mouse. It exists from its first move, and after a release it stays listed as
// hovering at its last position, where a finger would disappear. Its press and release also drive
// the Mouse0 key.
TEST(InputPointers, MouseHoversStaysAfterReleaseAndPressesMouse0) {
  Input input;
  EXPECT_FALSE(input.primaryPointer());
  input.beginFrame();
  ASSERT_TRUE(input.pointerMove(kMousePointerId, 5, 6));  // hover creates the mouse pointer
  EXPECT_FALSE(input.pointer(0)->held);
  ASSERT_TRUE(input.pointerDown(0, 5, 6));
  EXPECT_TRUE(input.keyPressed(Key::Mouse0));
  input.beginFrame();
  ASSERT_TRUE(input.pointerUp(0, 8, 6));
  EXPECT_TRUE(input.keyReleased(Key::Mouse0));
  input.beginFrame();
  ASSERT_TRUE(input.pointer(0));
  EXPECT_FALSE(input.pointer(0)->held);
  EXPECT_EQ(input.primaryPointer()->position, Vec2(8, 6));
}

TEST(InputPointers, PrimaryIsTheLowestHeldPointer) {
  Input input;
  input.pointerMove(0, 1, 1);  // hovering mouse
  input.pointerDown(2, 20, 20);
  input.pointerDown(5, 50, 50);
  // The mouse has the lowest id but is only hovering, so it loses to the held pointers, and of
  // those 2 comes before 5.
  EXPECT_EQ(input.primaryPointer()->id, 2);
}

TEST(Input, ResetForgetsEverythingAndTouchOverrideWins) {
  // This is the one shared instance, so it is reset first to drop whatever earlier code in the
  // same process left in it.
  Input& input = Input::instance();
  input.reset();
  input.keyDown(Key::Space);
  input.pointerDown(1, 1, 1);
  input.setAxis("Joypad Up-Down", 1.0f);
  input.gamepadButton(1, 0, true);
  EXPECT_FALSE(input.hasTouchScreen());  // headless: no devices attached
  // The override answers in place of the attached devices, and the reset below has to drop it
  // together with the keys, pointers and axes.
  input.setTouchScreenOverride(true);
  EXPECT_TRUE(input.hasTouchScreen());
  input.reset();
  EXPECT_FALSE(input.keyHeld(Key::Space));
  EXPECT_FALSE(input.keyHeld(Key::JoystickButton0));
  EXPECT_TRUE(input.pointers().empty());
  EXPECT_EQ(input.axis("Joypad Up-Down"), 0.0f);
  EXPECT_FALSE(input.hasTouchScreen());
  EXPECT_FALSE(input.devicesAttached());
}

}  // namespace
}  // namespace kb
