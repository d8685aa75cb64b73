/*
 * Checks that the whole state of an input for one frame can be captured, written to bytes, read
 * back and restored into another input without any query telling the difference. The first test
 * takes that full round trip, the second bounds the size of an idle record, and the third feeds
 * the decoder altered copies of a good record and expects a fitting reason for each refusal.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputFrame.h"

using namespace kb;

namespace {

// Compares two inputs only through their public queries, which is what code reading a restored
// frame depends on. Keys start at 1 because index 0 stands for no key.
void expectSameQueries(const Input& a, const Input& b) {
  for (int k = 1; k < kKeyCount; ++k) {
    const auto key = static_cast<Key>(k);
    EXPECT_EQ(a.keyHeld(key), b.keyHeld(key)) << keyName(key);
    EXPECT_EQ(a.keyPressed(key), b.keyPressed(key)) << keyName(key);
    EXPECT_EQ(a.keyReleased(key), b.keyReleased(key)) << keyName(key);
  }
  for (const char* axis : {"Horizontal", "Vertical", "Joypad Left-Right", "Joypad Up-Down"})
    EXPECT_EQ(a.axis(axis), b.axis(axis)) << axis;
  // The loop indexes both lists by the first one's size, so a mismatch must stop here. Inside a
  // helper, ASSERT returns from the helper only, and the calling test goes on.
  ASSERT_EQ(a.pointers().size(), b.pointers().size());
  for (std::size_t i = 0; i < a.pointers().size(); ++i) {
    const Pointer &p = a.pointers()[i], &q = b.pointers()[i];
    EXPECT_EQ(p.id, q.id);
    EXPECT_EQ(p.position, q.position);
    EXPECT_EQ(p.delta, q.delta);
    EXPECT_EQ(p.held, q.held);
    EXPECT_EQ(p.pressed, q.pressed);
    EXPECT_EQ(p.released, q.released);
    EXPECT_EQ(p.moved, q.moved);
  }
  // Only the presence of a primary pointer is compared, because the pointers themselves were
  // compared one by one above.
  EXPECT_EQ(a.primaryPointer().has_value(), b.primaryPointer().has_value());
  EXPECT_EQ(a.hasTouchScreen(), b.hasTouchScreen());
  EXPECT_EQ(a.hasKeyboard(), b.hasKeyboard());
  EXPECT_EQ(a.focusLost(), b.focusLost());
}

}  // namespace

// A frame of keys half-ramped, a stick, an override, a finger and a mouse press, taken from one input
// and put into another (through its binary form), answers every query the same.
TEST(InputFrame, CaptureEncodeDecodeRestoreAnswersTheSame) {
  Input live;
  live.setAxisSettings(AxisSettings::defaults());
  live.setWindowSize(1280, 720);
  live.beginFrame();
  // Two frames are needed to cover the states of a key: left is held over from the first, c is
  // released in the second, and x goes down and up within the second, which is the one captured.
  live.keyDown("left");
  live.keyDown("c");
  live.updateAxes(1.0 / 60.0);
  live.beginFrame();
  live.keyUp("c");
  live.keyDown("x");
  live.keyUp("x");
  live.gamepadAxis(7, GamepadAxis::LeftX, 0.6f);
  live.gamepadButton(7, 3, true);
  live.setAxis("Vertical", -0.25f);
  live.pointerDown(1, 200.0f, 600.0f);
  live.pointerDown(0, 10.0f, 20.0f);
  live.pointerMove(0, 15.0f, 22.0f);
  live.setTouchScreenOverride(true);
  live.loseFocus();
  live.keyDown("space");
  live.updateAxes(1.0 / 60.0);

  InputFrame taken;
  live.capture(taken);
  std::string bytes;
  taken.encode(bytes);
  InputFrame back;
  std::string error;
  ASSERT_TRUE(back.decode(bytes, error)) << error;
  // Encoding the decoded frame again must give identical bytes, which would show up a field lost
  // in decoding even if no query compared here reads it.
  std::string again;
  back.encode(again);
  EXPECT_EQ(bytes, again);

  Input replayed;
  replayed.setAxisSettings(AxisSettings::defaults());
  replayed.keyDown("down");  // whatever the devices did is replaced
  replayed.pointerDown(3, 1.0f, 1.0f);
  replayed.restore(back);
  expectSameQueries(live, replayed);
  EXPECT_EQ(replayed.windowSize(), live.windowSize());
}

// A frame at rest is a handful of bytes: a replay stores one whenever the input changes.
TEST(InputFrame, AFrameAtRestIsSmall) {
  Input in;
  in.setAxisSettings(AxisSettings::defaults());
  InputFrame f;
  in.capture(f);
  std::string bytes;
  f.encode(bytes);
  EXPECT_LE(bytes.size(), 20u);
}

// Damaged records are refused with a reason, never read past their end.
TEST(InputFrame, DamagedRecordsAreRefused) {
  Input in;
  in.setAxisSettings(AxisSettings::defaults());
  in.keyDown("left");
  in.pointerDown(1, 5.0f, 5.0f);
  InputFrame f;
  in.capture(f);
  std::string good;
  f.encode(good);

  struct Case {
    const char* what;
    std::string bytes;
    // A piece of the expected error message, so the test also fails if a record is refused for the
    // wrong cause.
    const char* reason;
  };
  // The altered offsets follow the record's layout, with the held-key count at byte 1 and the
  // first key index at byte 2. A change to the encoding has to be carried over here.
  std::string hugeKeys = good;
  hugeKeys[1] = static_cast<char>(120);  // the held-key count
  std::string badKey = good;
  badKey[2] = static_cast<char>(0);  // key index 0 is no key
  std::string nanWindow = good;
  // The window size ends the record. Four bytes of 0xff form a float with all exponent and
  // fraction bits set, which is a NaN in either byte order.
  for (std::size_t i = nanWindow.size() - 4; i < nanWindow.size(); ++i)
    nanWindow[i] = static_cast<char>(0xff);
  const Case cases[] = {
      {"empty", "", "cut short"},
      {"cut in half", good.substr(0, good.size() / 2), "cut short"},
      {"one byte short", good.substr(0, good.size() - 1), "cut short"},
      {"a byte too many", good + "x", "past its end"},
      {"more keys than there are", hugeKeys, "more keys"},
      {"key 0", badKey, "out of range"},
      {"a window size that is not a number", nanWindow, "window size"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh frame and error text, so nothing left by an earlier refusal can
    // satisfy it.
    InputFrame out;
    std::string error;
    EXPECT_FALSE(out.decode(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}
