#pragma once
// ReplayRing: the game's own recordings. A run that starts at the start-up scene (the game as a
// player starts it) records itself into `replays/live.kbr` in the data directory; each level won or
// lost keeps a copy of the recording up to that frame, closed and marked to be watched from the
// level's first frame, as `replays/<date>-<time>-<n>.kbr`. The newest 20 are kept, and at most
// 32 MiB of them. A clean exit removes live.kbr; one left by a killed run is kept as
// `replays/interrupted.kbr` when the next run starts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/ReplayFile.h"

namespace kb {

class ReplayRing {
 public:
  static constexpr std::size_t kMaxEntries = 20;
  static constexpr std::uint64_t kMaxBytes = 32ull << 20;
  static constexpr const char* kFolder = "replays";
  static constexpr const char* kLiveName = "live.kbr";
  static constexpr const char* kInterruptedName = "interrupted.kbr";

  /// Records this process's run into the ring of the run's data directory (none with an in-memory
  /// store). `base` as for ReplayRecorder::installInRunner.
  static void installInRunner(const ReplayHeader& base);

  /// The ring's entries in `folder`, oldest first.
  static std::vector<std::filesystem::path> entries(const std::filesystem::path& folder);
  /// The newest entry of the shared store's ring; empty when there is none.
  static std::filesystem::path newest();
  /// Removes the oldest entries until at most `maxEntries` remain and they take at most `maxBytes`.
  static void prune(const std::filesystem::path& folder, std::size_t maxEntries = kMaxEntries,
                    std::uint64_t maxBytes = kMaxBytes);
  /// Copies the recording so far (`live`, its blocks flushed) into a new entry closed by `end`.
  /// The entry's path; empty (with one log line) when it cannot be written.
  static std::filesystem::path keep(const std::filesystem::path& live, const ReplayEnd& end);
  /// The level a killed run was in the middle of, from `replays/interrupted.kbr` of the shared store;
  /// 0 when there is none (no file, or its last level had ended). A file this build cannot re-run
  /// (another version, other content, damaged) is discarded.
  static int interruptedLevel();
  static std::filesystem::path interrupted();
  /// The ring folder of the shared settings store; empty for an in-memory store.
  static std::filesystem::path folder();
};

}  // namespace kb
