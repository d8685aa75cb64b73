/*
 * Keeps a bounded folder of finished levels' recordings. When a world is made, a hook moves a
 * leftover live file aside, opens a new one and adds a ReplayRecorder; at each level's end its
 * callback flushes the file and keep turns a copy into a closed entry, then prunes the folder. Age
 * is read from file names alone, so listing, newest and pruning all depend on the names sorting by
 * time. A failure here costs a recording, not the run: the world-created hook returns true on
 * every path.
 */
#include "platform/app/ReplayRing.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/app/ContentHash.h"
#include "platform/app/ReplayRecorder.h"
#include "platform/app/Runner.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

namespace kb {

namespace {

// An entry's name: the wall-clock time it was kept and a number that keeps names in order within
// one second ("20270102-221530-003.kbr"); names sort oldest first.
bool isEntryName(const std::string& name) {
  // 8 date digits, a dash, 6 for the time, a dash, 3 for the number and ".kbr" make 23 characters.
  // The live and interrupted files have shorter names, so they are never listed and prune cannot
  // remove them.
  return name.size() == 23 && name.substr(19) == ".kbr" && name[8] == '-' && name[15] == '-' &&
         std::all_of(name.begin(), name.begin() + 8, ::isdigit);
}

// The stamp is 15 characters long, which is why keep reads an entry's number from position 16.
std::string stampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

}  // namespace

// Callers must test for the empty path before they append a file name to it.
std::filesystem::path ReplayRing::folder() {
  const std::filesystem::path& file = SettingsStore::shared().filePath();
  if (file.empty()) return {};
  return file.parent_path() / kFolder;
}

std::vector<std::filesystem::path> ReplayRing::entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && isEntryName(it->path().filename().string())) found.push_back(it->path());
  // All paths share one folder, so sorting them sorts by name, which is oldest first. A folder
  // that cannot be opened gives an empty list.
  std::sort(found.begin(), found.end());
  return found;
}

std::filesystem::path ReplayRing::newest() {
  const std::filesystem::path dir = folder();
  if (dir.empty()) return {};
  auto all = entries(dir);
  return all.empty() ? std::filesystem::path() : all.back();
}

void ReplayRing::prune(const std::filesystem::path& folder, std::size_t maxEntries, std::uint64_t maxBytes) {
  auto all = entries(folder);
  std::uint64_t total = 0;
  std::vector<std::uint64_t> sizes;
  std::error_code ec;
  for (const auto& p : all) {
    const std::uint64_t size = std::filesystem::file_size(p, ec);
    // A size that cannot be read counts as 0, which keeps `sizes` in step with `all`.
    sizes.push_back(ec ? 0 : size);
    total += sizes.back();
  }
  std::size_t oldest = 0;
  // Either limit alone keeps the loop going. With 21 small entries and a limit of 20, one goes: 21
  // - 0 is over 20, 21 - 1 is not. A single entry larger than `maxBytes` is removed too.
  while (oldest < all.size() && (all.size() - oldest > maxEntries || total > maxBytes)) {
    std::filesystem::remove(all[oldest], ec);
    total -= sizes[oldest];
    ++oldest;
  }
}

// Works on a copy in memory, so the live file stays open for the recorder and goes on growing. The
// caller must flush the writer first, since the bytes are read back from disk.
std::filesystem::path ReplayRing::keep(const std::filesystem::path& live, const ReplayEnd& end) {
  const std::filesystem::path dir = live.parent_path();
  std::string bytes;
  {
    std::ifstream in(live, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
  }
  // Empty also covers a live file that could not be opened. One above kMaxBytes would be removed
  // by the prune below as soon as it was kept.
  if (bytes.empty() || bytes.size() > kMaxBytes) {
    logWarning("REPLAY: the recording '{}' cannot be kept ({} bytes)", live.string(), bytes.size());
    return {};
  }
  // A block cut short by a failed write would end the copy early: keep only whole blocks.
  ReplayData data;
  std::string error;
  if (!ReplayReader::parse(bytes, data, error)) {
    logWarning("REPLAY: the recording '{}' cannot be kept: {}", live.string(), error);
    return {};
  }
  // Drops the incomplete tail so that the closing block follows a whole one: 1000 bytes with 12
  // cut leave 988.
  bytes.resize(bytes.size() - data.cutBytes);
  ReplayEnd closed = end;
  // The frame count comes from what was parsed, not from the caller, and watchFrom may not lie
  // past it: 900 in a copy of 850 frames becomes 850.
  closed.frames = data.frameCount;
  closed.watchFrom = std::min(closed.watchFrom, data.frameCount);
  bytes += ReplayWriter::closingBlock(closed);

  // After every entry of the same second, never in a gap a pruned one left (it would sort oldest).
  const std::string stamp = stampNow();
  int n = 0;
  for (const auto& e : entries(dir)) {
    const std::string name = e.filename().string();
    // With numbers 000 and 002 present for this second, n becomes 3, not the free 1.
    if (name.compare(0, stamp.size(), stamp) == 0) n = std::max(n, std::atoi(name.substr(16, 3).c_str()) + 1);
  }
  std::filesystem::path path;
  std::error_code ec;
  // A fourth digit would break the 23-character form that isEntryName accepts, so `path` stays
  // empty and the check below gives up.
  if (n < 1000) {
    char name[40];
    std::snprintf(name, sizeof name, "%s-%03d.kbr", stamp.c_str(), n);
    path = dir / name;
  }
  // Written beside its name, then renamed: the ring never holds half an entry.
  const std::filesystem::path part = dir / "entry.kbr.part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Covers a failed open as well as a failed write; clearing `path` sends both to the same exit
    // as a used-up number.
    if (!out) path.clear();
  }
  if (path.empty()) {
    logWarning("REPLAY: cannot keep a replay in '{}'", dir.string());
    std::filesystem::remove(part, ec);
    return {};
  }
  std::filesystem::rename(part, path, ec);
  if (ec) {
    logWarning("REPLAY: cannot keep a replay in '{}': {}", dir.string(), ec.message());
    return {};
  }
  // Comes after the rename so that the new entry counts towards the limits.
  prune(dir);
  logInfo("REPLAY: kept {} ({}, {} frames)", path.filename().string(), end.outcome, closed.frames);
  return path;
}

std::filesystem::path ReplayRing::interrupted() {
  const std::filesystem::path dir = folder();
  return dir.empty() ? dir : dir / kInterruptedName;
}

int ReplayRing::interruptedLevel() {
  const std::filesystem::path file = interrupted();
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return 0;
  ReplayData data;
  std::string error;
  if (!ReplayReader::read(file.string(), data, error)) {
    logWarning("REPLAY: the interrupted run cannot be continued ({}); discarded", error);
    std::filesystem::remove(file, ec);
    return 0;
  }
  // Re-running the input only leads to the same run with the same game version and content, so a
  // mismatch in either discards the file.
  if (data.header.game != gameVersionText() || data.header.contentHash != gameContentHash()) {
    logInfo("REPLAY: the interrupted run was recorded by another build or content; discarded");
    std::filesystem::remove(file, ec);
    return 0;
  }
  // Marks of start 1, won 1, start 2 give level 2; a further won or lost mark gives 0, and the
  // file stays in place.
  if (data.marks.empty() || data.marks.back().kind != ReplayMark::LevelStart) return 0;
  return data.marks.back().level;
}

void ReplayRing::installInRunner(const ReplayHeader& base) {
  // Shared by both hooks and empty until a writer exists, so the run-end hook removes only a file
  // this run created.
  auto livePath = std::make_shared<std::filesystem::path>();
  RunHooks::onWorldCreated().push_back([base, livePath](World& world, const RunOptions& options) {
    const std::filesystem::path dir = folder();
    if (dir.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path live = dir / kLiveName;
    // A recording left behind was cut off by a kill: it stays, as the interrupted run.
    if (std::filesystem::exists(live, ec)) std::filesystem::rename(live, dir / kInterruptedName, ec);
    ReplayHeader header = base;
    ReplayRecorder::completeHeader(header, options);
    std::string error;
    auto writer = ReplayWriter::create(live.string(), header, error);
    if (!writer) {
      // The game goes on without its recording.
      logWarning("REPLAY: {}; this run is not recorded", error);
      return true;
    }
    *livePath = live;
    ReplayRecorder::ensureDigests(world);
    auto recorder = std::make_unique<ReplayRecorder>(world, std::move(writer));
    recorder->onLevelEnd = [live](ReplayRecorder& r, const std::string& outcome, std::int64_t levelFrom) {
      // Brings the blocks up to this frame onto disk, where keep reads them.
      r.writer().flush();
      ReplayEnd end;
      end.outcome = outcome;
      end.watchFrom = levelFrom;
      keep(live, end);
    };
    world.addSystem(std::move(recorder));
    return true;
  });
  RunHooks::onRunEnd().push_back([livePath](World& world) {
    // The recorder closes its file before the removal below. A killed run never gets here, which
    // is how its live file is left for the next start to find.
    if (auto* recorder = world.system<ReplayRecorder>()) recorder->finish(world);
    std::error_code ec;
    if (!livePath->empty()) std::filesystem::remove(*livePath, ec);
  });
}

}  // namespace kb
