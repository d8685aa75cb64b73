#pragma once
// Timed commands for headless scenarios and replays (`--script FILE`).
//
// One command per line: `<seconds> <command> [arguments]`; blank lines and lines starting with '#' are
// skipped. Seconds are real (unscaled) run time, so a script goes on while the game is paused.
// Built-in commands:
//   1.0 log Some text             writes an info line with the text
//   2.0 message Hero Death        sends the named message to the first active object named Hero
//   2.0 message Hero Add 5        ... with an int, float (contains '.') or text argument
//   3.0 timescale 0.5             sets the global time scale
//   9.0 quit                      ends the run after this frame
// Other subsystems add commands (input: `key down left`, `pointer down 1 200 600`, ...).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameClock.h"
#include "platform/core/WorldSystem.h"

namespace kb {

class World;

struct ScriptCommand {
  Nanos at = 0;
  int line = 0;
  std::string text;  ///< the command without its time
};

/// Handles one command; returns false and sets `error` when the command is not valid.
/// Returns true with `handled` false when the command is not its own.
using ScriptHandler =
    std::function<bool(World&, std::string_view command, bool& handled, std::string& error)>;
/// Checks one command's shape without running it (same contract as a handler, no world).
using ScriptChecker = std::function<bool(std::string_view command, bool& handled, std::string& error)>;

/// Largest script file read, and the longest line; a script is a few hundred short lines.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;
inline constexpr std::size_t kMaxScriptLine = 4096;
/// Latest time a command may have, in seconds (about 115 days), and the largest time scale.
inline constexpr double kMaxScriptSeconds = 1e7;
inline constexpr double kMaxScriptTimeScale = 100.0;

class Script {
 public:
  /// Parses a script and checks every command's shape, so a bad line fails the load rather than the
  /// run. On failure returns false with a message naming the line (a bad token quoted, cut to 80
  /// characters).
  bool parse(std::string_view text, std::string& error);
  /// Reads and parses a regular file (not a directory or device) of at most kMaxScriptBytes.
  bool load(const std::string& path, std::string& error);
  const std::vector<ScriptCommand>& commands() const { return m_commands; }

  /// Adds a handler for commands beyond the built-in ones (tried in order), with the checker that
  /// vets them at load. Commands no checker claims are refused at load, unless some handler came
  /// without a checker (then they are left to the run).
  static void addHandler(ScriptHandler handler, ScriptChecker checker = {});
  /// Runs one command now. False with `error` set when it is unknown or malformed.
  static bool execute(World& world, std::string_view command, std::string& error);
  /// Checks a command's shape without running it (used when loading).
  static bool check(std::string_view command, std::string& error);
  static bool quitRequested(World& world);
  static void clearQuit();

 private:
  std::vector<ScriptCommand> m_commands;
};

/// Runs a script's commands as their time comes (poll phase, before input is read).
class ScriptSystem final : public WorldSystem {
 public:
  ScriptSystem(World& world, Script script) : m_script(std::move(script)) {}
  void poll(World& world) override;
  int order() const override { return -100; }
  bool finished() const { return m_next >= m_script.commands().size(); }
  int errors() const { return m_errors; }

 private:
  Script m_script;
  std::size_t m_next = 0;
  int m_errors = 0;
};

}  // namespace kb
