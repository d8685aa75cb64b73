#pragma once
// InputFrame: everything the input layer answers for one frame (keys, pad sticks, axis overrides,
// ramped axes, pointers, device flags), taken after the poll phase and put back in its place. A
// replay stores one per frame that differs from the one before and restores it instead of the
// devices, so the game reads exactly what it read when the run was recorded.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/Input.h"

namespace kb {

struct InputFrame {
  /// Key indices (`Key` values) held, pressed this frame and released this frame, ascending.
  std::vector<std::uint16_t> held, pressed, released;
  /// The ramped value of each axis definition (same order as the axis settings).
  std::vector<float> ramps;
  /// The strongest value of each gamepad axis over every gamepad.
  std::array<float, kGamepadAxisCount> padAxes{};
  /// Scripted axis overrides, by name.
  std::vector<std::pair<std::string, float>> axisOverrides;
  std::vector<Pointer> pointers;
  bool mouseSeen = false;
  bool touchScreen = false;
  bool keyboard = true;
  bool focusLost = false;
  Vec2 windowSize{0.0f, 0.0f};

  /// Appends the compact binary form to `out` (the replay file's frame record; docs/REPLAYS.md).
  void encode(std::string& out) const;
  /// Reads the binary form from `bytes`; false (reason in `error`) when it is cut short or out of range.
  /// Never reads past `bytes`.
  bool decode(std::string_view bytes, std::string& error);
};

}  // namespace kb
