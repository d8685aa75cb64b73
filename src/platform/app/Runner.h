#pragma once
// Runs the game: makes the world, loads the first scene, and drives the frame loop until a stop
// condition. Headless runs use a fixed frame time of 1/60 s and are deterministic for a given seed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kb {

class World;

/// Longest run `--seconds` may ask for (about 115 days), and the most frames.
inline constexpr double kMaxRunSeconds = 1e7;
inline constexpr std::int64_t kMaxRunFrames = 1'000'000'000;

struct RunOptions {
  bool headless = false;
  std::int64_t frames = -1;  ///< stop after this many frames (-1: no limit)
  double seconds = -1;       ///< stop after this much run time (-1: no limit)
  std::uint64_t seed = 1;
  std::string scene;  ///< by name; empty: build index 0, or the smoke scene without content
  int buildIndex = -1;
  std::string tracePath;
  std::string scriptPath;
  std::string dataDir;
  std::string screenshotPath;
  std::string audioOutPath;  ///< render the run's sound through the loopback output into this WAV
};

/// Hooks other engine folders install to join a run (create their systems, add CLI-driven behaviour).
struct RunHooks {
  /// Called after the world exists and before the first scene loads. Return false to abort the run
  /// (with a message already logged): the run exits with status 1.
  static std::vector<std::function<bool(World&, const RunOptions&)>>& onWorldCreated();
  /// Called once per frame after it ran; return false to stop the run.
  static std::vector<std::function<bool(World&)>>& onFrameEnd();
  /// When set, decides each frame's real frame time in nanoseconds from the one measured (a replay
  /// gives back the recorded times). Called before each frame.
  static std::function<std::int64_t(std::int64_t measured)>& frameDelta();
  /// When set, decides how long a windowed frame takes at least, in real nanoseconds (a replay's
  /// speed); unset, the world's target frame rate does.
  static std::function<std::int64_t()>& framePace();
  /// Called once when the run stops, while the world still exists (e.g. to print an outcome).
  static std::vector<std::function<void(World&)>>& onRunEnd();
};

/// Runs and returns the process exit status (0 fine, 1 failure during the run, 2 bad arguments or files).
int run(const RunOptions& options);

}  // namespace kb
