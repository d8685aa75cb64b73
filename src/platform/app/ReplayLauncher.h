#pragma once
// ReplayLauncher: plays a replay in a process of its own (this executable with --replay FILE), so the
// game it is asked from goes on as it was. A child of a headless run is headless too.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kb {

class ReplayLauncher {
 public:
  /// Starts watching `file`. False, with one log line, when there is no file or no process could be
  /// started, or launching is off. Never waits for the child.
  static bool watch(const std::filesystem::path& file, bool headless);
  /// Replaces this process with one that re-runs `file` up to frame `atFrame` (0: its end) and plays
  /// on from there (`--continue`), in the same data directory. Returns only when that fails (false,
  /// one log line), or when launching is off.
  static bool continueRun(const std::filesystem::path& file, std::int64_t atFrame, bool headless);
  /// Off while a replay is being played or verified: a press of WATCH REPLAY inside a replay must not
  /// start another.
  static bool& enabled();
  /// Replaces the process start (tests); nullptr restores it. Returns whether it started.
  static void setLauncherForTesting(std::function<bool(const std::string& file, bool headless)> launcher);
};

}  // namespace kb
