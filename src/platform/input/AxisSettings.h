#pragma once
// AxisSettings: the named analogue axes of the input settings file (content/input/axes.json).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Key.h"

namespace kb {

/// Where an axis takes its value from.
enum class AxisSource : std::uint8_t {
  GamepadStick,  ///< one axis of a gamepad stick or trigger ("source": "gamepad")
  Keys,          ///< a negative and a positive key ("source": "keys")
};

/// The gamepad's analogue axes, by the standard controller layout. Names in the settings file:
/// "left x", "left y", "right x", "right y", "left trigger", "right trigger".
/// Raw stick y is positive downwards (as the hardware reports it); set `invert` for up = +1.
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

/// One source of one named axis. Several definitions may share a name: the axis then reads the
/// value of largest magnitude among them.
struct AxisDefinition {
  std::string name;
  AxisSource source = AxisSource::GamepadStick;
  // GamepadStick:
  GamepadAxis gamepadAxis = GamepadAxis::LeftX;
  /// Raw magnitudes below this read as 0; above it the rest of the range is stretched back to 0..1,
  /// so the value has no jump at the dead zone's edge. In [0, 1).
  float deadZone = 0.19f;
  /// Multiplier after the dead zone; the result is clamped to [-1, 1].
  float scale = 1.0f;
  // Keys:
  Key negative = Key::None;
  Key positive = Key::None;
  /// Units per second at which the value moves towards the held direction; 0 = at once.
  float sensitivity = 0.0f;
  /// Units per second at which the value falls back to 0 with neither key (or both) held; 0 = at once.
  float gravity = 0.0f;
  /// Reversing direction first jumps to 0 instead of ramping through it.
  bool snap = false;
  // Both:
  bool invert = false;
};

/// The list of axis definitions. "Joypad Left-Right" (left stick x) and "Joypad Up-Down" (left stick
/// y, up = +1) always exist: loading adds the default of either when the file lacks it.
class AxisSettings {
 public:
  /// The built-in axes: the two joypad axes, plus "Horizontal" and "Vertical" from the arrow keys.
  static AxisSettings defaults();

  /// Reads `path` (JSON, comments allowed): `{ "axes": [ { "name": ..., "source": "gamepad" | "keys",
  /// "axis", "deadZone", "scale", "negative", "positive", "sensitivity", "gravity", "snap", "invert" } ] }`.
  /// A missing or unreadable file gives the defaults; a bad entry or field gets one log line naming the
  /// file and the entry and is skipped (an entry) or left at its default (a field).
  static AxisSettings load(const std::string& path);

  /// As `load`, from text; `sourceName` names the text in log lines.
  static AxisSettings parse(std::string_view jsonText, std::string_view sourceName);

  const std::vector<AxisDefinition>& axes() const { return m_axes; }
  bool has(std::string_view name) const;
  void add(AxisDefinition definition) { m_axes.push_back(std::move(definition)); }

  /// Name of a gamepad axis as written in the file; "" for Count.
  static std::string_view gamepadAxisName(GamepadAxis axis);

 private:
  void addMissingRequired();
  std::vector<AxisDefinition> m_axes;
};

inline constexpr std::string_view kAxisJoypadLeftRight = "Joypad Left-Right";
inline constexpr std::string_view kAxisJoypadUpDown = "Joypad Up-Down";

}  // namespace kb
