/*
 * Packs one frame of input into a compact byte string and rebuilds it from one. Both directions
 * walk the same fixed field order with no tags between fields, so a change to the order or width
 * of a field in encode needs the same change in decode. Values at rest are left out and come back
 * as zero. Decoding bounds each count before looping on it and refuses non-finite floats, so a
 * damaged record ends in an error text rather than a strange frame.
 */
#include "platform/input/InputFrame.h"

#include <cmath>

#include "platform/input/ByteCodec.h"

namespace kb {

namespace {

// These bits are written into the record, so giving one a new value changes the meaning of records
// already stored.
constexpr std::uint8_t kFocusLost = 1, kTouchScreen = 2, kKeyboard = 4, kMouseSeen = 8;
constexpr std::uint8_t kHeld = 1, kPressed = 2, kReleased = 4, kMoved = 8;
// A frame has few keys, axes and fingers; more than these is a damaged record, not a frame.
constexpr std::uint64_t kMaxEntries = 512;
constexpr std::uint64_t kMaxNameBytes = 256;

// Expects ascending keys, which keeps the steps small: 3, 7, 12 goes out as the count 3, then 3,
// 4, 5.
void putKeys(std::string& out, const std::vector<std::uint16_t>& keys) {
  putVarint(out, keys.size());
  std::uint16_t last = 0;
  for (std::uint16_t k : keys) {  // ascending: each as the step from the one before
    putVarint(out, static_cast<std::uint16_t>(k - last));
    last = k;
  }
}

// Adds the steps back up: 3, 4, 5 gives keys 3, 7, 12. When the bytes run out it returns false
// without setting `error`, and decode supplies the text.
bool readKeys(ByteReader& r, std::vector<std::uint16_t>& keys, std::string& error) {
  const std::uint64_t n = r.varint();
  if (n > static_cast<std::uint64_t>(kKeyCount)) {
    error = "more keys than there are";
    return false;
  }
  keys.clear();
  std::uint64_t key = 0;
  for (std::uint64_t i = 0; i < n && r.ok; ++i) {
    key += r.varint();
    // Index 0 is `Key::None`, which is never held, so a first step of 0 is refused too.
    if (key == 0 || key >= static_cast<std::uint64_t>(kKeyCount)) {
      error = "a key index out of range";
      return false;
    }
    keys.push_back(static_cast<std::uint16_t>(key));
  }
  return r.ok;
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

void InputFrame::encode(std::string& out) const {
  std::uint8_t flags = 0;
  if (focusLost) flags |= kFocusLost;
  if (touchScreen) flags |= kTouchScreen;
  if (keyboard) flags |= kKeyboard;
  if (mouseSeen) flags |= kMouseSeen;
  out.push_back(static_cast<char>(flags));
  putKeys(out, held);
  putKeys(out, pressed);
  putKeys(out, released);
  // Only the ramps and sticks away from rest: most frames have none.
  std::uint64_t moving = 0;
  // The count has to precede the pairs, hence a pass of its own. Ramps of 0, 0.5, 0 are written as
  // size 3, count 1, then index 1 with 0.5.
  for (float v : ramps) moving += v != 0.0f ? 1 : 0;
  putVarint(out, ramps.size());
  putVarint(out, moving);
  for (std::size_t i = 0; i < ramps.size(); ++i) {
    if (ramps[i] == 0.0f) continue;
    putVarint(out, i);
    putFloat(out, ramps[i]);
  }
  // Unlike the ramps, no size is written: the array's length is fixed at compile time.
  std::uint64_t sticks = 0;
  for (float v : padAxes) sticks += v != 0.0f ? 1 : 0;
  putVarint(out, sticks);
  for (std::size_t i = 0; i < padAxes.size(); ++i) {
    if (padAxes[i] == 0.0f) continue;
    putVarint(out, i);
    putFloat(out, padAxes[i]);
  }
  putVarint(out, axisOverrides.size());
  for (const auto& [name, value] : axisOverrides) {
    putText(out, name);
    putFloat(out, value);
  }
  putVarint(out, pointers.size());
  for (const Pointer& p : pointers) {
    putVarint(out, static_cast<std::uint64_t>(p.id));
    putFloat(out, p.position.x);
    putFloat(out, p.position.y);
    putFloat(out, p.delta.x);
    putFloat(out, p.delta.y);
    std::uint8_t pf = 0;
    if (p.held) pf |= kHeld;
    if (p.pressed) pf |= kPressed;
    if (p.released) pf |= kReleased;
    if (p.moved) pf |= kMoved;
    out.push_back(static_cast<char>(pf));
  }
  putFloat(out, windowSize.x);
  putFloat(out, windowSize.y);
}

// Starts from a fresh frame, so nothing of the old one survives. On failure the fields read so far
// stay filled in; use the frame only after true.
bool InputFrame::decode(std::string_view bytes, std::string& error) {
  ByteReader r(bytes);
  *this = InputFrame{};
  const std::uint8_t flags = r.byte();
  focusLost = (flags & kFocusLost) != 0;
  touchScreen = (flags & kTouchScreen) != 0;
  keyboard = (flags & kKeyboard) != 0;
  mouseSeen = (flags & kMouseSeen) != 0;
  if (!readKeys(r, held, error) || !readKeys(r, pressed, error) || !readKeys(r, released, error)) {
    if (error.empty()) error = "the frame record is cut short";
    return false;
  }
  const std::uint64_t rampCount = r.varint();
  const std::uint64_t moving = r.varint();
  // Checked before the assign below, so a damaged count cannot demand a huge allocation.
  if (rampCount > kMaxEntries || moving > rampCount) {
    error = "an axis count out of range";
    return false;
  }
  ramps.assign(static_cast<std::size_t>(rampCount), 0.0f);
  for (std::uint64_t i = 0; i < moving && r.ok; ++i) {
    const std::uint64_t at = r.varint();
    const float v = r.f32();
    if (at >= rampCount || !finite(v)) {
      error = "an axis value out of range";
      return false;
    }
    ramps[static_cast<std::size_t>(at)] = v;
  }
  const std::uint64_t sticks = r.varint();
  if (sticks > padAxes.size()) {
    error = "a gamepad axis count out of range";
    return false;
  }
  for (std::uint64_t i = 0; i < sticks && r.ok; ++i) {
    const std::uint64_t at = r.varint();
    const float v = r.f32();
    if (at >= padAxes.size() || !finite(v)) {
      error = "a gamepad axis out of range";
      return false;
    }
    padAxes[static_cast<std::size_t>(at)] = v;
  }
  const std::uint64_t overrides = r.varint();
  if (overrides > kMaxEntries) {
    error = "an axis override count out of range";
    return false;
  }
  for (std::uint64_t i = 0; i < overrides && r.ok; ++i) {
    const std::uint64_t len = r.varint();
    // The length is bounded before any bytes are taken for the name.
    if (len > kMaxNameBytes) {
      error = "an axis name too long";
      return false;
    }
    std::string name(r.take(len));
    const float v = r.f32();
    if (!finite(v)) {
      error = "an axis override out of range";
      return false;
    }
    axisOverrides.emplace_back(std::move(name), v);
  }
  const std::uint64_t count = r.varint();
  if (count > kMaxEntries) {
    error = "a pointer count out of range";
    return false;
  }
  for (std::uint64_t i = 0; i < count && r.ok; ++i) {
    Pointer p;
    const std::uint64_t id = r.varint();
    // One read a statement: the order of a call's arguments is not the order they are read in.
    p.position.x = r.f32();
    p.position.y = r.f32();
    p.delta.x = r.f32();
    p.delta.y = r.f32();
    const std::uint8_t pf = r.byte();
    // The id limit also makes the narrowing to int below lossless.
    if (id > 1'000'000 || !finite(p.position.x) || !finite(p.position.y) || !finite(p.delta.x) ||
        !finite(p.delta.y)) {
      error = "a pointer out of range";
      return false;
    }
    p.id = static_cast<int>(id);
    p.held = (pf & kHeld) != 0;
    p.pressed = (pf & kPressed) != 0;
    p.released = (pf & kReleased) != 0;
    p.moved = (pf & kMoved) != 0;
    pointers.push_back(p);
  }
  windowSize.x = r.f32();
  windowSize.y = r.f32();
  // The loops above merely stop when the reader fails, so this is where a record cut short within
  // them is reported.
  if (!r.ok) {
    error = "the frame record is cut short";
    return false;
  }
  if (!r.atEnd()) {
    error = "the frame record has bytes past its end";
    return false;
  }
  if (!finite(windowSize.x) || !finite(windowSize.y)) {
    error = "a window size out of range";
    return false;
  }
  return true;
}

}  // namespace kb
