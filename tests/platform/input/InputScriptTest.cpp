/*
 * Tests the text commands that stand in for input devices: key, axis and pointer lines. A line is
 * first parsed into an InputCommand and then applied to an Input, either at once or, when queued,
 * at the next poll. Two tables pin down the grammar, one with the exact command for accepted lines
 * and one with part of the message for refused ones. The remaining tests follow state across
 * frames, where beginFrame() or pollFrame() marks the border between one frame's flags and the
 * next.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

namespace kb {
namespace {

// One accepted line with every field of the command it must give. Fields that a kind does not use
// are compared as well, so they have to stay at None, empty or zero.
struct GoodLine {
  const char* line;
  InputCommand::Kind kind;
  Key key;
  const char* axis;
  float value;
  int pointerId;
  Vec2 position;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of GoodLine. A failure
// then shows the script line instead of the raw bytes of the struct.
void PrintTo(const GoodLine& c, std::ostream* os) { *os << '\'' << c.line << '\''; }

class ScriptGoodLines : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ScriptGoodLines, Parse) {
  const GoodLine& c = GetParam();
  InputCommand cmd;
  std::string error;
  // Stops here on a refusal, since the fields of cmd mean nothing after a failed parse.
  ASSERT_TRUE(parseInputCommand(c.line, cmd, &error)) << error;
  EXPECT_EQ(cmd.kind, c.kind);
  EXPECT_EQ(cmd.key, c.key);
  EXPECT_EQ(cmd.axis, c.axis);
  EXPECT_FLOAT_EQ(cmd.value, c.value);
  EXPECT_EQ(cmd.pointerId, c.pointerId);
  EXPECT_EQ(cmd.position, c.position);
}

using K = InputCommand::Kind;
// Key names may contain spaces without quotes, because everything after down or up is the name.
// For an axis the last word is the value: "axis Joypad Up-Down 0.5" splits into the name "Joypad
// Up-Down" and 0.5. Blank lines and # lines succeed as Nothing. The cases are named by index,
// since a GoogleTest name may not contain the spaces and quotes of the lines.
INSTANTIATE_TEST_SUITE_P(
    InputScript, ScriptGoodLines,
    ::testing::Values(
        GoodLine{"key down left", K::KeyDown, Key::Left, "", 0, 0, {}},
        GoodLine{"key up space", K::KeyUp, Key::Space, "", 0, 0, {}},
        GoodLine{"  key   down\tReturn  ", K::KeyDown, Key::Return, "", 0, 0, {}},
        GoodLine{"key down joystick button 0", K::KeyDown, Key::JoystickButton0, "", 0, 0, {}},
        GoodLine{"key up \"joystick button 3\"", K::KeyUp, Key::JoystickButton3, "", 0, 0, {}},
        GoodLine{"axis \"Joypad Left-Right\" -1", K::Axis, Key::None, "Joypad Left-Right", -1, 0, {}},
        GoodLine{"axis Joypad Up-Down 0.5", K::Axis, Key::None, "Joypad Up-Down", 0.5f, 0, {}},
        GoodLine{"axis Horizontal 1e-1", K::Axis, Key::None, "Horizontal", 0.1f, 0, {}},
        GoodLine{"axis \"Joypad Up-Down\" off", K::AxisOff, Key::None, "Joypad Up-Down", 0, 0, {}},
        GoodLine{"pointer down 1 200 600", K::PointerDown, Key::None, "", 0, 1, {200, 600}},
        GoodLine{"pointer move 1 220.5 600", K::PointerMove, Key::None, "", 0, 1, {220.5f, 600}},
        GoodLine{"pointer up 0 -5 7", K::PointerUp, Key::None, "", 0, 0, {-5, 7}},
        GoodLine{"", K::Nothing, Key::None, "", 0, 0, {}},
        GoodLine{"   ", K::Nothing, Key::None, "", 0, 0, {}},
        GoodLine{"# a comment: key down left", K::Nothing, Key::None, "", 0, 0, {}}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// One refused line. The error is searched for as a substring, so the wording around it can change
// without touching the table.
struct BadLine {
  const char* line;
  const char* error;  // a part of the message
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << '\'' << c.line << '\''; }

class ScriptBadLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptBadLines, AreRejectedWithAReason) {
  Input input;
  std::string error;
  LogCapture log;
  EXPECT_FALSE(applyScriptCommand(input, GetParam().line, &error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << "error was: " << error;
  EXPECT_EQ(log.lines().size(), 0u) << "the caller reports the error with its file and line";
  // A refused line must leave no half-applied state behind: no key held here, and no pointer
  // below.
  for (int i = 1; i < kKeyCount; ++i) EXPECT_FALSE(input.keyHeld(static_cast<Key>(i)));
  EXPECT_TRUE(input.pointers().empty());
}

// Command words are case-sensitive ("Key" is unknown) although key names are not ("Return"
// parses). In "axis -1" the only word is taken as the value, which leaves no name. nan and inf are
// refused even though common number parsers accept them, and 99999999999 does not fit a 32-bit id.
// The last two lines are well formed and fail only when applied, because the fresh Input has no
// pointer 2.
INSTANTIATE_TEST_SUITE_P(InputScript, ScriptBadLines,
                         ::testing::Values(BadLine{"jump", "unknown command 'jump'"},
                                           BadLine{"key", "expected 'key down NAME'"},
                                           BadLine{"key press left", "expected 'key down NAME'"},
                                           BadLine{"key down", "needs one key name"},
                                           BadLine{"key down hyperspace", "unknown key name 'hyperspace'"},
                                           BadLine{"key down \"left\" \"right\"", "needs one key name"},
                                           BadLine{"key down \"left", "unterminated"},
                                           BadLine{"key down \"left\"x", "right after the quoted name"},
                                           BadLine{"key down le\"ft", "quote inside a word"},
                                           BadLine{"Key down left", "unknown command 'Key'"},
                                           BadLine{"axis", "expected 'axis NAME VALUE'"},
                                           BadLine{"axis -1", "expected 'axis NAME VALUE'"},
                                           BadLine{"axis \"Joypad Left-Right\" left", "is not a number"},
                                           BadLine{"axis \"Joypad Left-Right\" 1.5", "outside [-1, 1]"},
                                           BadLine{"axis \"Joypad Left-Right\" nan", "is not a number"},
                                           BadLine{"axis \"Joypad Left-Right\" \"1\"", "is not a number"},
                                           BadLine{"axis Warp 1", "unknown axis 'Warp'"},
                                           BadLine{"pointer down 1 200", "needs ID X Y"},
                                           BadLine{"pointer down 1 200 600 7", "needs ID X Y"},
                                           BadLine{"pointer tap 1 200 600", "expected 'pointer down|move|up"},
                                           BadLine{"pointer down -1 200 600", "not an integer >= 0"},
                                           BadLine{"pointer down 1.5 200 600", "not an integer >= 0"},
                                           BadLine{"pointer down 99999999999 200 600", "not an integer >= 0"},
                                           BadLine{"pointer down 1 x 600", "not two numbers"},
                                           BadLine{"pointer down 1 inf 600", "not two numbers"},
                                           BadLine{"pointer move 2 1 1", "pointer 2 is not down"},
                                           BadLine{"pointer up 2 1 1", "pointer 2 is not down"}),
                         [](const auto& info) { return "Line" + std::to_string(info.index); });

TEST(InputScript, LinesDriveTheSameStateAsDevices) {
  Input input;
  std::string error;
  // Key c goes down and up within one frame, to show that a tap shorter than a frame is not lost.
  const char* frame1[] = {"key down left",
                          "key down c",
                          "key up c",
                          "axis \"Joypad Left-Right\" -1",
                          "pointer down 1 200 600",
                          "pointer down 2 700 600"};
  input.beginFrame();
  for (const char* line : frame1)
    ASSERT_TRUE(applyScriptCommand(input, line, &error)) << line << ": " << error;
  EXPECT_TRUE(input.keyHeld(Key::Left));
  // The pressed and released flags both stand until the next frame, while held already shows the
  // final state.
  EXPECT_TRUE(input.keyPressed(Key::C) && input.keyReleased(Key::C) && !input.keyHeld(Key::C));
  EXPECT_EQ(input.axis("Joypad Left-Right"), -1.0f);
  EXPECT_EQ(input.pointers().size(), 2u);

  // Clears the one-frame flags but keeps what is held, so pointer 2 stays down without a new line.
  input.beginFrame();
  ASSERT_TRUE(applyScriptCommand(input, "pointer move 1 220 600", &error));
  ASSERT_TRUE(applyScriptCommand(input, "pointer up 1 220 600", &error));
  ASSERT_TRUE(applyScriptCommand(input, "axis \"Joypad Left-Right\" off", &error));
  // The delta is measured from the last frame's position: 220 - 200 = 20. The up line repeats the
  // position and adds nothing.
  EXPECT_EQ(input.pointer(1)->delta, Vec2(20, 0));
  EXPECT_TRUE(input.pointer(1)->released);
  EXPECT_TRUE(input.pointer(2)->held);
  EXPECT_EQ(input.axis("Joypad Left-Right"), 0.0f);

  // Pointer 2 was never lifted, so a second down for the same id is an error and not a move.
  EXPECT_FALSE(applyScriptCommand(input, "pointer down 2 1 1", &error));
  EXPECT_NE(error.find("pointer 2 is already down"), std::string::npos);
}

TEST(InputScript, TheProcessWideEntryPointDrivesTheInstance) {
  // The instance is shared by the whole process, so it is reset before and after to keep keys from
  // leaking between tests.
  Input::instance().reset();
  std::string error;
  ASSERT_TRUE(applyScriptCommand("key down x", &error)) << error;
  EXPECT_TRUE(Input::instance().keyHeld(Key::X));
  EXPECT_FALSE(applyScriptCommand("key down", nullptr));  // no error string wanted: still refused
  Input::instance().reset();
}

// Queueing splits the errors in two. What the text alone shows is returned to the caller at once,
// while what depends on the input state comes up in the poll, where no caller is waiting and the
// log has to carry it.
TEST(InputScript, QueuedLinesLandInTheNextPollAndApplyErrorsAreLoggedThere) {
  Input& input = Input::instance();
  input.reset();
  std::string error;
  EXPECT_FALSE(queueScriptCommand("key down nowhere", &error));  // parse errors: at once
  EXPECT_NE(error.find("unknown key name 'nowhere'"), std::string::npos);
  ASSERT_TRUE(queueScriptCommand("key down z", &error));
  ASSERT_TRUE(queueScriptCommand("pointer up 3 1 1", &error));  // only the poll knows it is not down
  ASSERT_TRUE(queueScriptCommand("# nothing", &error));
  // The line was accepted, but nothing changes until pollFrame().
  EXPECT_FALSE(input.keyHeld(Key::Z));
  // Capturing starts after the queueing, so the lines counted below come from the poll. The
  // refused pointer accounts for the single one; the comment line adds none, and the refusal does
  // not stop the key.
  LogCapture log;
  input.pollFrame(1.0 / 60.0);
  EXPECT_TRUE(input.keyPressed(Key::Z));
  EXPECT_EQ(log.count("input: scripted command refused: pointer 3 is not down"), 1) << log.text();
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
  input.reset();
}

}  // namespace
}  // namespace kb
