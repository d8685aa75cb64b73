#pragma once
// InputCommand: one line of an input script, parsed, and the functions that parse and apply lines.
//
// Grammar (one command per line; words are separated by blanks; keywords are lower case):
//   line    := blank | "#" anything | command
//   command := "key" ("down" | "up") KEY
//            | "axis" AXIS (VALUE | "off")
//            | "pointer" ("down" | "move" | "up") ID X Y
//   KEY     := a key name (Key.h), bare words or "quoted": key down joystick button 0
//   AXIS    := an axis name, bare words or "quoted": axis "Joypad Left-Right" -1
//   VALUE   := a number in [-1, 1]; "off" drops the override
//   ID      := integer >= 0 (0 = the mouse, 1.. = touch fingers)
//   X, Y    := window pixels, y down (finite numbers)
// Examples: `key down left`, `key up space`, `axis "Joypad Up-Down" 0.5`, `pointer down 1 200 600`.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/Key.h"

namespace kb {

class Input;

/// One parsed script command.
struct InputCommand {
  enum class Kind : std::uint8_t {
    Nothing,
    KeyDown,
    KeyUp,
    Axis,
    AxisOff,
    PointerDown,
    PointerMove,
    PointerUp
  };
  Kind kind = Kind::Nothing;  ///< Nothing: a blank or comment line
  Key key = Key::None;
  std::string axis;
  float value = 0.0f;
  int pointerId = 0;
  Vec2 position{0.0f, 0.0f};
};

/// Parses one line into `out`. False for a bad line, with the reason in `*error` (when not null).
/// Logs nothing: the caller names the file and line.
[[nodiscard]] bool parseInputCommand(std::string_view line, InputCommand& out, std::string* error);

/// Applies `command` to `input`. False (reason in `*error`) for an unknown axis, a pointer that is
/// already down, or one that is not down. Poll phase, after `beginFrame()`.
bool applyInputCommand(Input& input, const InputCommand& command, std::string* error);

/// Parses and applies one line to `input`. Blank and comment lines succeed and do nothing.
bool applyScriptCommand(Input& input, std::string_view line, std::string* error);

/// As above, on `Input::instance()`, at once. Use it inside the poll phase (after the frame began).
bool applyScriptCommand(std::string_view line, std::string* error);

/// Parses `line` now (false and the reason in `*error` for a bad line) and queues it on
/// `Input::instance()` for the next poll phase. The entry point of the executable's `--script` file,
/// whose timed lines are read between frames.
bool queueScriptCommand(std::string_view line, std::string* error);

}  // namespace kb
