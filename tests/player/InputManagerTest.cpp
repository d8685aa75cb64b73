/*
 * Drives InputManager with scripted keys, buttons and axes and checks the movement and action
 * events it raises. In the InputLayer tests, script() queues a command, step() runs frames that
 * apply it, and the fixture's receivers append to moves and actions until clearEvents() empties
 * them. The first frame after a manager is made settles which device passes run, so tests pick the
 * device before that frame. Events, the defend flag and the key file path are static and shared by
 * all managers; the fixture resets them around each test. Some tests call a single pass directly,
 * on a device where the frame itself leaves that pass out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "InputTestFixture.h"
#include "platform/core/Reflect.h"
#include "player/IScreenManager.h"

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the enum's own
// namespace. Failed comparisons then print action names.
void PrintTo(INPUTACTION a, std::ostream* os) { *os << inputActionName(a); }

namespace kb {
namespace {

using test::InputLayer;
using A = INPUTACTION;

/// Records what the input manager asks of the screen manager.
class FakeScreens : public Behaviour, public IScreenManager {
  KB_COMPONENT(FakeScreens, Behaviour)
 public:
  // One text per call, in call order. ShowMenu("TouchScreenControls", false) is kept as "show
  // TouchScreenControls keep", so a single comparison covers the name, the flag and the number of
  // calls.
  std::vector<std::string> calls;
  void ShowMenu(const std::string& name, bool disableAll) override {
    calls.push_back("show " + name + (disableAll ? " all" : " keep"));
  }
  void CloseMenu(const std::string& name) override { calls.push_back("close " + name); }
};
KB_DEFINE_COMPONENT(FakeScreens, "FakeScreens")
void FakeScreens::describe(TypeBuilder<FakeScreens>&) {}

TEST(InputVocabulary, ActionsTypesFieldsAndDefaultsAreTheDesignsOwn) {
  const std::vector<std::pair<const char*, int>> actions = {
      {"NONE", 0},   {"PUNCH", 1},        {"KICK", 2},      {"JUMP", 3},
      {"DEFEND", 4}, {"WEAPONATTACK", 5}, {"PK_PICKUP", 6}, {"PK_THROW", 7}};
  // This has to be an ASSERT: the loop below indexes the enum table by the expected list's size
  // and would run past the end of a shorter table.
  ASSERT_EQ(EnumTable<INPUTACTION>::entries().size(), actions.size());
  for (std::size_t i = 0; i < actions.size(); ++i) {
    EXPECT_STREQ(EnumTable<INPUTACTION>::entries()[i].first, actions[i].first);
    EXPECT_EQ(EnumTable<INPUTACTION>::entries()[i].second, actions[i].second);
  }
  EXPECT_EQ(static_cast<int>(INPUTTYPE::KEYBOARD) + static_cast<int>(INPUTTYPE::JOYPAD) +
                static_cast<int>(INPUTTYPE::TOUCHSCREEN),
            15);
  static_assert(sizeof(INPUTACTION) == 4 && sizeof(INPUTTYPE) == 4);

  std::vector<std::string> names;
  for (const FieldInfo& f : InputManager::staticType().ownFields()) names.push_back(f.name);
  // The comparison includes the order, so adding, renaming or moving a described field of
  // InputManager means changing this list too.
  EXPECT_EQ(names, (std::vector<std::string>{"UseKeyboardInput",
                                             "UseJoypadInput",
                                             "UseTouchScreenInput",
                                             "Left",
                                             "Right",
                                             "Up",
                                             "Down",
                                             "PunchKey",
                                             "KickKey",
                                             "DefendKey",
                                             "JumpKey",
                                             "PK_PickupKey",
                                             "PK_ThrowKey",
                                             "JoypadPunch",
                                             "JoypadKick",
                                             "JoypadDefend",
                                             "JoypadJump",
                                             "JoypadPickUp",
                                             "_UIManager",
                                             "dir",
                                             "TouchScreenActive"}));
  // Built on its own, outside a world, so the values checked are those that construction alone
  // gives, before a key file or a first frame changes them.
  const InputManager im;
  EXPECT_FALSE(im.UseKeyboardInput || im.UseJoypadInput || im.UseTouchScreenInput || im.TouchScreenActive);
  const std::vector<Key> keys = {im.Left,         im.Right,       im.Up,          im.Down,
                                 im.PunchKey,     im.KickKey,     im.DefendKey,   im.JumpKey,
                                 im.PK_PickupKey, im.PK_ThrowKey, im.JoypadPunch, im.JoypadKick,
                                 im.JoypadDefend, im.JoypadJump,  im.JoypadPickUp};
  // D appears twice on purpose: lift and throw share the key, and one press raises both actions.
  EXPECT_EQ(keys, (std::vector<Key>{Key::Left, Key::Right, Key::Up, Key::Down, Key::C, Key::X, Key::Z,
                                    Key::Space, Key::D, Key::D, Key::JoystickButton2, Key::JoystickButton3,
                                    Key::JoystickButton1, Key::JoystickButton0, Key::JoystickButton4}));
  EXPECT_EQ(im.dir, Vec2(0.0f));
  EXPECT_FALSE(InputManager::defendKeyDown);
}

TEST(InputEvents, RaisingWithoutReceiversDoesNothingAndReceiversRunInOrder) {
  // This test has no fixture, so it clears the static receivers itself. The clearing at the end is
  // needed as well, because the lambdas refer to the local list.
  InputManager::clearStaticState();
  InputManager::InputEvent({3.0f, 4.0f});  // nobody listens: nothing happens
  std::vector<std::string> order;
  InputManager::onInputEvent.subscribe([&](Vec2 d) { order.push_back("first " + std::to_string(d.x)); });
  InputManager::onInputEvent.subscribe([&](Vec2 d) { order.push_back("second " + std::to_string(d.y)); });
  // The vector (3, 4) has length 5 and would arrive as (0.6, 0.8) if it were normalized here. The
  // receivers see 3 and 4, and std::to_string prints six decimals.
  InputManager::InputEvent({3.0f, 4.0f});  // unchanged, not normalized
  EXPECT_EQ(order, (std::vector<std::string>{"first 3.000000", "second 4.000000"}));
  InputManager::clearStaticState();
}

// [SECTION] keyboard

struct KeyCase {
  const char* name;
  std::vector<const char*> keys;
  // Right is +x and up is +y.
  Vec2 move;
  std::vector<INPUTACTION> actions;
  bool defend;
};

// Actions come in the order the pass checks them, not the order of the presses: d, space, x, c
// still gives punch first. Opposite keys do not cancel out; right and down win.
const std::vector<KeyCase> kKeyCases = {
    {"nothing", {}, {0, 0}, {}, false},
    {"left", {"left"}, {-1, 0}, {}, false},
    {"right", {"right"}, {1, 0}, {}, false},
    {"left and right: right wins", {"left", "right"}, {1, 0}, {}, false},
    {"up and down: down wins", {"up", "down"}, {0, -1}, {}, false},
    {"diagonal keeps length sqrt 2", {"left", "up"}, {-1, 1}, {}, false},
    {"punch", {"c"}, {0, 0}, {A::PUNCH}, false},
    {"kick", {"x"}, {0, 0}, {A::KICK}, false},
    {"jump", {"space"}, {0, 0}, {A::JUMP}, false},
    {"one D raises pick up then throw", {"d"}, {0, 0}, {A::PK_PICKUP, A::PK_THROW}, false},
    {"all at once in the fixed order",
     {"d", "space", "x", "c"},
     {0, 0},
     {A::PUNCH, A::KICK, A::JUMP, A::PK_PICKUP, A::PK_THROW},
     false},
    {"defend is a flag, not an action", {"z", "right"}, {1, 0}, {}, true},
};

// The keyboard pass itself, as the design writes it.
TEST_F(InputLayer, KeyboardPassTable) {
  // On a phone the first frame switches the keyboard off, so step() raises no keyboard events and
  // those seen below come from the direct call alone.
  InputManager& im = manager(/*touchScreen=*/true);
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    for (const char* k : c.keys) script(std::string("key down ") + k);
    step();
    // Drops the movement event the touch pass raised during step(); otherwise moves would hold two
    // entries.
    clearEvents();
    // Called right after the step that applied the key commands, while the keys still count as
    // newly pressed. After another frame they would only be held and raise no actions.
    im.KeyboardControls();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], c.move);
    EXPECT_EQ(im.dir, c.move);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(InputManager::isDefendKeyDown(), c.defend);
    // Releasing the keys and running a frame gives the next row a clean start. A key still held
    // would not count as a new press.
    for (const char* k : c.keys) script(std::string("key up ") + k);
    step();
  }
}

// On a desktop the frame raises exactly one movement event, the keyboard's own vector.
TEST_F(InputLayer, DesktopFrameTableRaisesOneMovementEventPerFrame) {
  manager(/*touchScreen=*/false);
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    for (const char* k : c.keys) script(std::string("key down ") + k);
    step();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], c.move);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(InputManager::defendKeyDown, c.defend);
    clearEvents();
    step();  // still held: the direction again, but no new presses
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], c.move);
    EXPECT_TRUE(actions.empty());
    for (const char* k : c.keys) script(std::string("key up ") + k);
    step();
    // The release frame raised a movement event too, and the next row expects exactly one.
    clearEvents();
  }
  // The last row holds the defend key, so this shows that its release lowers the flag.
  EXPECT_FALSE(InputManager::defendKeyDown);
}

// [SECTION] joypad

TEST_F(InputLayer, JoypadAxesReachReceiversWithLengthOneOrZero) {
  // The joypad pass is off on a phone, which leaves the direct call below as its only run.
  InputManager& im = manager(true);
  struct Case {
    float x, y;
    Vec2 expect;
  };
  // (1, 1) has length sqrt(2), so each part becomes 1 / sqrt(2), which is sqrt(0.5) or about
  // 0.707. A tilt of 0.3 comes out as 1: the axes give a direction, not a speed. A centred stick
  // stays zero.
  const float h = std::sqrt(0.5f);
  for (Case c : {Case{0, 0, {0, 0}}, Case{1, 1, {h, h}}, Case{0.3f, 0, {1, 0}}, Case{0, -0.5f, {0, -1}}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    script("axis \"Joypad Left-Right\" " + std::to_string(c.x));
    script("axis \"Joypad Up-Down\" " + std::to_string(c.y));
    step();
    clearEvents();
    im.JoyPadControls();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].x, c.expect.x, 1e-6f);
    EXPECT_NEAR(moves[0].y, c.expect.y, 1e-6f);
    // An exact comparison works because these axis values survive the six decimals std::to_string
    // writes into the script line.
    EXPECT_EQ(im.dir, Vec2(c.x, c.y)) << "dir keeps the raw axes";
  }
}

TEST_F(InputLayer, JoypadButtonsPressOnceExceptJumpWhichRepeatsWhileHeld) {
  manager(false);
  script("key down joystick button 2");
  script("key down joystick button 3");
  script("key down joystick button 0");
  script("key down joystick button 1");
  script("key down joystick button 4");
  step();
  // Five buttons, but the defend button raises no action and button 4 raises both lift and throw,
  // which makes five actions.
  EXPECT_EQ(actions, (std::vector<A>{A::PUNCH, A::KICK, A::JUMP, A::PK_PICKUP, A::PK_THROW}));
  EXPECT_TRUE(InputManager::defendKeyDown);
  clearEvents();
  step(3);
  // Three more frames with everything held give three jumps; the other buttons need a new press.
  EXPECT_EQ(actions, (std::vector<A>{A::JUMP, A::JUMP, A::JUMP}));
  script("key up joystick button 1");
  step();
  EXPECT_FALSE(InputManager::defendKeyDown);
}

// [SECTION] first frame

TEST_F(InputLayer, FirstFrameForcesTouchOnAndDevicesOffOnlyOnATouchScreenWithoutAKeyboard) {
  // The first two flags describe the device; keys is the expected state of the keyboard and joypad
  // passes after the first frame.
  struct Case {
    const char* device;
    bool touch, keyboard, keys;
  };
  for (const Case& c : {Case{"phone", true, false, false}, Case{"touchscreen laptop", true, true, true},
                        Case{"desktop", false, true, true}}) {
    // Both authored values are tried because the first frame overrides the scene either way: it
    // turns the devices off on a phone that had them on, and on at a desktop that had them off.
    for (bool authored : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.device << ", authored " << authored);
      auto& im = spawnWith<InputManager>("InputManager");
      im.UseKeyboardInput = im.UseJoypadInput = im.UseTouchScreenInput = authored;
      // Set after the manager is spawned and before the step, which works because the device is
      // looked at in the first frame and not when the component is made.
      Input::instance().setTouchScreenOverride(c.touch);
      Input::instance().setKeyboardOverride(c.keyboard);
      step();
      EXPECT_TRUE(im.UseTouchScreenInput);
      EXPECT_EQ(im.UseKeyboardInput, c.keys);
      EXPECT_EQ(im.UseJoypadInput, c.keys);
      EXPECT_EQ(InputManager::devicePassesMerged(), c.keys);
      // Leaves the next round with a single manager, so the static state it checks comes from that
      // one.
      w().destroyNow(im.object());
    }
  }
}

TEST_F(InputLayer, OnATouchscreenLaptopTheKeysStillPlay) {
  manager(true, true);
  script("key down left");
  script("key down c");
  step();
  EXPECT_EQ(actions, std::vector<INPUTACTION>{INPUTACTION::PUNCH});
  // Guards back() below, which is undefined on an empty vector.
  ASSERT_FALSE(moves.empty());
  EXPECT_LT(moves.back().x, -0.99f) << "left";
}

TEST_F(InputLayer, WithATouchScreenOnlyTheTouchPassRuns) {
  InputManager& im = manager(true);
  script("key down left");
  script("key down c");
  script("key down joystick button 0");
  step();
  EXPECT_TRUE(actions.empty()) << "keyboard and joypad are off";
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], Vec2(0.0f));
  // The stick's direction, normalized, once per frame.
  im.dir = {3.0f, 4.0f};
  clearEvents();
  step(2);
  ASSERT_EQ(moves.size(), 2u);
  // (3, 4) divided by its length 5 gives (0.6, 0.8). This is the second frame's event, so the
  // stick's direction is kept from frame to frame and not used up.
  EXPECT_NEAR(moves[1].x, 0.6f, 1e-6f);
  EXPECT_NEAR(moves[1].y, 0.8f, 1e-6f);
}

TEST_F(InputLayer, DesktopKeepsTheStickDirectionWhileTheKeysAreIdle) {
  InputManager& im = manager(false);
  im.dir = {0.0f, 2.0f};  // what the on-screen stick writes
  step();
  ASSERT_EQ(moves.size(), 1u);
  // The stick's (0, 2) is raised with length one, while the keyboard's diagonal below keeps its
  // length of sqrt(2).
  EXPECT_EQ(moves[0], Vec2(0, 1)) << "an idle keyboard and joypad leave the stick's direction alone";
  script("key down left");
  script("key down up");
  step();
  EXPECT_EQ(moves.back(), Vec2(-1, 1)) << "a steering key wins over the stick";
  script("key up left");
  script("key up up");
  // The releases are only queued at this point and take effect in the next step, so nothing of
  // them is lost by clearing.
  clearEvents();
  step(2);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], Vec2(0.0f)) << "letting go of the keys stops the fighter";
  // The keys overwrote the stick's direction, and letting go sets it to zero. The earlier (0, 2)
  // does not come back.
  EXPECT_EQ(im.dir, Vec2(0.0f));
}

// [SECTION] defend flag

TEST_F(InputLayer, DefendFlagKeepsItsValueUntilWrittenAndOnDesktopAnyDeviceHoldsIt) {
  {
    manager(true);
    InputManager::OnDefendButtonPress(true);
    step(3);
    EXPECT_TRUE(InputManager::isDefendKeyDown()) << "nothing writes it on a touch device without a button";
    InputManager::OnDefendButtonPress(false);
    EXPECT_FALSE(InputManager::isDefendKeyDown());
  }
  InputManager::clearStaticState();
  manager(false);
  script("key down z");
  script("key down joystick button 1");
  step();
  EXPECT_TRUE(InputManager::defendKeyDown);
  script("key up z");
  step();
  EXPECT_TRUE(InputManager::defendKeyDown) << "the joypad still holds it";
  // From here on the UI holds the flag as a third source beside keyboard and joypad. The flag
  // stays up until the last holder lets go.
  InputManager::OnDefendButtonPress(true);
  script("key up joystick button 1");
  step();
  EXPECT_TRUE(InputManager::defendKeyDown) << "a UI binding still holds it";
  InputManager::OnDefendButtonPress(false);
  // No frame runs in between: releasing the last holder lowers the flag at once.
  EXPECT_FALSE(InputManager::defendKeyDown);
}

// [SECTION] touch controls screen

TEST_F(InputLayer, TouchControlsScreenIsShownOnceAndClosedOnce) {
  // Spawned before the manager, so that the screen manager is already in the world when the input
  // manager looks for one.
  auto& screens = spawnWith<FakeScreens>("UI");
  InputManager& im = manager(true);
  EXPECT_EQ(im._UIManager.get(), &screens);
  step(3);
  // Four frames have run, one inside manager() and three here, and the screen was asked for once.
  // TouchScreenActive records that it is up.
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"show TouchScreenControls keep"}));
  EXPECT_TRUE(im.TouchScreenActive);
  // Switched off only now because the first frame forces touch input on; a value set before that
  // would be overwritten.
  im.UseTouchScreenInput = false;
  clearEvents();
  step(3);
  EXPECT_EQ(screens.calls.back(), "close TouchScreenControls");
  EXPECT_EQ(screens.calls.size(), 2u);
  EXPECT_FALSE(im.TouchScreenActive);
  EXPECT_EQ(moves.size(), 3u) << "the touch pass raises the movement event even when off";
}

TEST_F(InputLayer, WithoutAScreenManagerTheTouchPassStillRaisesTheMovementEvent) {
  InputManager& im = manager(true);
  EXPECT_EQ(im.screenManager(), nullptr);
  step(5);
  EXPECT_EQ(moves.size(), 5u);
  // The flag follows a screen that was really shown, not just touch input being on.
  EXPECT_FALSE(im.TouchScreenActive);
}

// [SECTION] key file

std::string writeTemp(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the caller has it read.
  std::ofstream(path) << text;
  return path;
}

TEST_F(InputLayer, KeyFileRemapsKeysAndLogsEachBadEntryOnce) {
  // Set before any manager is spawned, since the file is read while the component is being added
  // and not in its first frame.
  InputManager::keyMapFile = writeTemp("fighter-keys-remap.json", R"({
    // comments are fine
    "PunchKey": "p", "JoypadJump": "joystick button 4",
    "KickKey": "hyperspace", "JumpKey": 5, "FlyKey": "f"
  })");
  auto& first = spawnWith<InputManager>("InputManager");
  auto& second = spawnWith<InputManager>("InputManager");
  // Both managers take the remaps, yet each bad entry is logged once between them. A bad entry
  // keeps its own default and does not affect the good ones.
  for (InputManager* im : {&first, &second}) {
    EXPECT_EQ(im->PunchKey, Key::P);
    EXPECT_EQ(im->JoypadJump, Key::JoystickButton4);
    EXPECT_EQ(im->KickKey, Key::X);
    EXPECT_EQ(im->JumpKey, Key::Space);
  }
  EXPECT_EQ(logs.count("/KickKey: unknown key name 'hyperspace', keeping 'x'"), 1) << logs.text();
  EXPECT_EQ(logs.count("/JumpKey: expected a key name, keeping 'space'"), 1) << logs.text();
  EXPECT_EQ(logs.count("/FlyKey: unknown action"), 1) << logs.text();
  // Two live managers would each raise the punch, and the check below expects exactly one.
  w().destroyNow(second.object());
  // Chosen before the first frame, so that frame keeps the keyboard pass on.
  Input::instance().setTouchScreenOverride(false);
  step();
  clearEvents();
  script("key down c");
  script("key down p");
  step();
  EXPECT_EQ(actions, (std::vector<A>{A::PUNCH})) << "only the remapped key punches";
}

TEST_F(InputLayer, KeyFileKeepsAuthoredKeysItDoesNotNameAndBadFilesAreLoggedOnce) {
  InputManager::keyMapFile = writeTemp("fighter-keys-broken.json", "{ not json");
  auto& im = *spawn("InputManager").addComponent<InputManager>();
  // A second manager reading the same broken file must not add a second log line.
  spawn("Again").addComponent<InputManager>();
  EXPECT_EQ(im.PunchKey, Key::C);
  EXPECT_EQ(logs.count("is not a JSON object"), 1) << logs.text();

  InputManager::keyMapFile = testing::TempDir() + "no-such-fighter-keys.json";
  spawn("Missing").addComponent<InputManager>();
  spawn("Missing again").addComponent<InputManager>();
  EXPECT_EQ(logs.count("no key file"), 1) << logs.text();
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0);

  // A file that names one key changes only that one, over a key authored in the scene.
  im.KickKey = Key::K;
  im.applyKeyMapFile(writeTemp("fighter-keys-one.json", R"({ "DefendKey": "left shift" })"));
  EXPECT_EQ(im.DefendKey, Key::LeftShift);
  // K is neither the shipped key nor named in the file, so it shows that applying a file does not
  // first put the defaults back.
  EXPECT_EQ(im.KickKey, Key::K);
}

TEST_F(InputLayer, TheShippedKeyFileIsCleanAndHoldsTheDefaults) {
  // No step() follows in this test. The first frame sets the device flags, which would then differ
  // from the pristine object below.
  auto& im = spawnWith<InputManager>("InputManager");
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
  EXPECT_EQ(logs.count("no key file"), 0) << logs.text();
  const InputManager pristine;
  // Goes through the type's field descriptions instead of a written list, so a field described
  // later is compared as well. Writing both sides to Json gives one comparison for keys, flags,
  // vectors and references.
  InputManager::staticType().forEachField([&](const FieldInfo& f) {
    Json a, b;
    f.access->write(&static_cast<const Component&>(im), a);
    f.access->write(&static_cast<const Component&>(pristine), b);
    EXPECT_EQ(a, b) << f.name;
  });
}

}  // namespace
}  // namespace kb
