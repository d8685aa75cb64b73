// The input settings files: axes and the key map.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/AxisSettings.h"
#include "platform/input/Input.h"
#include "platform/input/KeyMap.h"

namespace kb {
namespace {

// Returns null when no axis has the name. The result points into the axis list of s, so s has to
// outlive it.
const AxisDefinition* find(const AxisSettings& s, std::string_view name) {
  for (const auto& a : s.axes())
    if (a.name == name) return &a;
  return nullptr;
}

// Reads the real content file, so renaming an axis or changing its source there has to be matched
// here.
TEST(AxisSettings, TheShippedFileLoadsCleanly) {
  LogCapture log;
  const AxisSettings s = AxisSettings::load("content/input/axes.json");
  EXPECT_EQ(log.lines().size(), 0u) << log.text();
  const AxisDefinition* lr = find(s, "Joypad Left-Right");
  const AxisDefinition* ud = find(s, "Joypad Up-Down");
  ASSERT_TRUE(lr && ud);
  EXPECT_EQ(lr->source, AxisSource::GamepadStick);
  EXPECT_EQ(lr->gamepadAxis, GamepadAxis::LeftX);
  EXPECT_EQ(ud->gamepadAxis, GamepadAxis::LeftY);
  // Sticks report up as negative, and the inversion makes up read as +1.
  EXPECT_TRUE(ud->invert);
  const AxisDefinition* h = find(s, "Horizontal");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->negative, Key::Left);
  EXPECT_EQ(h->positive, Key::Right);
  EXPECT_GT(h->sensitivity, 0.0f);
}

TEST(AxisSettings, BadEntriesAreLoggedAndSkippedAndRequiredAxesAdded) {
  // Entry 0 is good, 1 to 6 are each unusable for a different reason, and 7 is usable with three
  // bad fields. The messages use these zero-based positions as paths, such as /axes/1 for
  // BadSource.
  const char* text = R"({ "axes": [
    { "name": "Good", "source": "keys", "negative": "a", "positive": "d", "sensitivity": 2 },
    { "name": "BadSource", "source": "wheel" },
    { "name": "BadStick", "source": "gamepad", "axis": "left z" },
    { "name": "BadKey", "source": "keys", "negative": "a", "positive": "hyperspace" },
    { "name": "NoKey", "source": "keys", "negative": "a" },
    { "source": "keys", "negative": "a", "positive": "d" },
    7,
    { "name": "Odd", "source": "gamepad", "axis": "right y", "deadZone": 3, "invert": "yes", "colour": 1 }
  ] })";
  LogCapture log;
  const AxisSettings s = AxisSettings::parse(text, "test.json");
  EXPECT_TRUE(find(s, "Good"));
  for (const char* skipped : {"BadSource", "BadStick", "BadKey", "NoKey"})
    EXPECT_FALSE(find(s, skipped)) << skipped;
  const AxisDefinition* odd = find(s, "Odd");
  ASSERT_TRUE(odd);  // bad fields keep their defaults, the axis stays
  // A dead zone of 3 is refused and not clamped, so the default 0.19 stands.
  EXPECT_FLOAT_EQ(odd->deadZone, 0.19f);
  EXPECT_FALSE(odd->invert);
  // The text defines neither of these two; they are filled in because they are required, with a
  // log line for each.
  EXPECT_TRUE(find(s, "Joypad Left-Right") && find(s, "Joypad Up-Down"));

  for (const char* needle :
       {"/axes/1 ('BadSource') has source 'wheel'", "/axes/2 ('BadStick') has unknown gamepad axis 'left z'",
        "/axes/3 ('BadKey') has unknown key name 'hyperspace'",
        "/axes/4 ('NoKey') needs a key name in 'positive'", "/axes/5 needs a non-empty 'name'",
        "/axes/6 is not an object", "('Odd') field 'deadZone'", "('Odd') field 'invert'",
        "/axes/7 has unknown field 'colour'", "lack 'Joypad Left-Right'", "lack 'Joypad Up-Down'"})
    EXPECT_EQ(log.count(needle), 1) << needle << "\n" << log.text();
  // Eleven messages are each expected once above, so a total of eleven proves that nothing else
  // was logged.
  EXPECT_EQ(log.lines().size(), 11u) << log.text();
}

TEST(AxisSettings, UnreadableFilesFallBackToTheBuiltInAxes) {
  // Broken syntax, a root that is no object and an "axes" that is no array all get the same
  // message and the same fallback.
  for (const char* text : {"{ not json", "[]", "{ \"axes\": 3 }"}) {
    LogCapture log;
    const AxisSettings s = AxisSettings::parse(text, "broken.json");
    EXPECT_EQ(log.count("broken.json is not a JSON object with an 'axes' array"), 1) << text;
    EXPECT_EQ(s.axes().size(), AxisSettings::defaults().axes().size());
  }
  LogCapture log;
  // A missing file has its own message but ends with the built-in axes as well.
  const AxisSettings s = AxisSettings::load("content/input/does-not-exist.json");
  EXPECT_EQ(log.count("cannot read axis settings"), 1);
  EXPECT_TRUE(s.has("Joypad Up-Down"));
}

TEST(AxisSettings, LoadedAxesDriveInput) {
  Input input;
  input.setAxisSettings(AxisSettings::parse(R"({ "axes": [
      { "name": "Throttle", "source": "gamepad", "axis": "right trigger", "deadZone": 0 } ] })",
                                            "t.json"));
  // With the dead zone at 0 the trigger value passes through unchanged.
  input.gamepadAxis(1, GamepadAxis::RightTrigger, 0.25f);
  EXPECT_FLOAT_EQ(input.axis("Throttle"), 0.25f);
  EXPECT_TRUE(input.hasAxis("Joypad Left-Right"));  // required ones were added
}

// [key map]

KeyMap fighterKeys() {
  // Builds a new map on each call, so a second call gives untouched defaults to compare with. Two
  // actions may share a key, as D does here.
  return KeyMap({{"Left", Key::Left},
                 {"Right", Key::Right},
                 {"Up", Key::Up},
                 {"Down", Key::Down},
                 {"PunchKey", Key::C},
                 {"KickKey", Key::X},
                 {"DefendKey", Key::Z},
                 {"JumpKey", Key::Space},
                 {"PK_PickupKey", Key::D},
                 {"PK_ThrowKey", Key::D},
                 {"JoypadPunch", Key::JoystickButton2},
                 {"JoypadKick", Key::JoystickButton3},
                 {"JoypadDefend", Key::JoystickButton1},
                 {"JoypadJump", Key::JoystickButton0},
                 {"JoypadPickUp", Key::JoystickButton4}});
}

TEST(KeyMap, TheShippedFileMatchesTheDefaults) {
  KeyMap map = fighterKeys();
  LogCapture log;
  ASSERT_TRUE(map.load("content/input/keys.json"));
  EXPECT_EQ(log.lines().size(), 0u) << log.text();
  // Actions left out of a file keep their defaults without a log line, so this fails when a key
  // listed in the file differs from the table above.
  EXPECT_EQ(map.bindings(), fighterKeys().bindings());
}

TEST(KeyMap, BadEntriesLogOneLineAndKeepTheDefault) {
  KeyMap map = fighterKeys();
  LogCapture log;
  // Returns true despite the bad entries: only an unusable document is a failure, while a bad
  // entry costs just itself.
  ASSERT_TRUE(map.parse(R"({
      // comments are allowed
      "PunchKey": "j",
      "KickKey": "hyperspace",
      "JumpKey": 5,
      "FlyKey": "f",
      "PK_ThrowKey": "Joystick Button 4"
    })",
                        "keys.json"));
  EXPECT_EQ(map.key("PunchKey"), Key::J);
  EXPECT_EQ(map.key("KickKey"), Key::X);
  EXPECT_EQ(map.key("JumpKey"), Key::Space);
  // Key names are matched without regard to case, here too.
  EXPECT_EQ(map.key("PK_ThrowKey"), Key::JoystickButton4);
  EXPECT_EQ(map.key("PK_PickupKey"), Key::D);
  // A file cannot add actions, so the unknown one reads as None.
  EXPECT_EQ(map.key("FlyKey"), Key::None);
  EXPECT_EQ(log.count("keys.json /KickKey: unknown key name 'hyperspace', keeping 'x'"), 1) << log.text();
  EXPECT_EQ(log.count("keys.json /JumpKey: expected a key name, keeping 'space'"), 1) << log.text();
  EXPECT_EQ(log.count("keys.json /FlyKey: unknown action"), 1) << log.text();
  EXPECT_EQ(log.lines().size(), 3u) << log.text();

  // Goes back to the keys given at construction, which drops the J read from the file.
  map.resetToDefaults();
  EXPECT_EQ(map.key("PunchKey"), Key::C);
  EXPECT_TRUE(map.set("PunchKey", Key::K));
  EXPECT_FALSE(map.set("FlyKey", Key::K));
}

TEST(KeyMap, UnusableFilesKeepEveryBinding) {
  KeyMap map = fighterKeys();
  {
    // The inner scope ends this capture before the loop starts its own, so each one counts only
    // its own lines.
    LogCapture log;
    EXPECT_FALSE(map.load("content/input/missing-keys.json"));
    EXPECT_EQ(log.count("cannot read key map"), 1);
  }
  // The last text is valid JSON but still no object, so it is refused like the broken one.
  for (const char* text : {"{ \"PunchKey\": ", "[\"c\"]", "null"}) {
    LogCapture log;
    EXPECT_FALSE(map.parse(text, "bad.json")) << text;
    EXPECT_EQ(log.count("bad.json is not a JSON object"), 1) << text;
  }
  // The same map went through all four failures, so none of them may have cleared or changed a
  // binding.
  EXPECT_EQ(map.bindings(), fighterKeys().bindings());
}

}  // namespace
}  // namespace kb
