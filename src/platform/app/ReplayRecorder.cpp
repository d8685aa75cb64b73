/*
 * Hands a ReplayWriter the run piece by piece. In the poll phase poll passes on any new digest,
 * then the frame's real time and input; at the frame's end endFrame turns trace entries into level
 * marks and reports a decided level through onLevelEnd. finish closes the file, after which poll
 * and endFrame do nothing. installInRunner ties this to the runner's hooks: the header is
 * completed and the recorder added once the world exists, and finish runs at the run's end.
 */
#include "platform/app/ReplayRecorder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/ContentHash.h"
#include "platform/app/Runner.h"
#include "platform/app/TraceWriter.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputFrame.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/SettingsStore.h"

namespace kb {

namespace {

// Gives an empty string for an empty path, a missing or irregular file, or one over `limit` bytes;
// a file of exactly `limit` bytes is still read.
std::string readText(const std::filesystem::path& path, std::uint64_t limit) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
  if (std::filesystem::file_size(path, ec) > limit || ec) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ReplayRecorder::ReplayRecorder(World&, std::unique_ptr<ReplayWriter> writer) : m_writer(std::move(writer)) {}

ReplayRecorder::~ReplayRecorder() = default;  // an unfinished writer flushes what it holds

// The trace writer comes after this system at a frame's end, so a digest made there is picked up
// by the next poll, or by finish for the last frame. The frame comparison writes a digest once
// although every poll sees it again.
void ReplayRecorder::takeDigest(World& world) {
  const TraceWriter* trace = world.system<TraceWriter>();
  if (!trace) return;
  const TraceWriter::Digest& d = trace->lastDigest();
  if (d.frame > m_lastDigestFrame) {
    m_writer->addDigest(d.frame, d.hash);
    m_lastDigestFrame = d.frame;
  }
}

void ReplayRecorder::poll(World& world) {
  if (m_finished) return;
  takeDigest(world);
  const std::int64_t now = world.clock().realTimeNs();
  InputFrame frame;
  Input::instance().capture(frame);
  // Stores a difference, not a time: clock readings of 16 ms and then 33 ms give 16 and 17.
  // m_lastRealNs starts at 0, so the first frame gets the clock's whole reading.
  m_writer->addFrame(world.clock().frameCount(), now - m_lastRealNs, frame);
  m_lastRealNs = now;
  // Losing the focus is how a phone's app goes to the background, where it may be killed unasked:
  // what was played so far goes to the file now.
  if (frame.focusLost) m_writer->flush();
}

void ReplayRecorder::endFrame(World& world) {
  if (m_finished) return;
  const std::int64_t frame = world.clock().frameCount();
  for (const TraceEntry& e : world.trace().frameEntries()) {
    if (e.isEvent) continue;
    // Null when the entry holds another type than a 64-bit integer; the mark then carries level 0.
    const std::int64_t* level = std::get_if<std::int64_t>(&e.value);
    if (e.key == "levelStart") {
      m_levelFrom = frame;
      m_writer->addMark(ReplayMark{frame, ReplayMark::LevelStart, level ? static_cast<int>(*level) : 0});
    } else if (e.key == "levelComplete" || e.key == "gameOver") {
      m_writer->addMark(ReplayMark{frame,
                                   e.key == "levelComplete" ? ReplayMark::LevelWon : ReplayMark::LevelLost,
                                   level ? static_cast<int>(*level) : 0});
    }
  }
  std::string outcome;
  readOutcome(world, outcome);
  if (outcome.empty()) return;
  m_outcome = outcome;
  // Runs after the marks above went to the writer, so a callback that flushes and copies the file
  // finds the level's closing mark in it.
  if (onLevelEnd) onLevelEnd(*this, outcome, m_levelFrom);
}

void ReplayRecorder::finish(World& world) {
  if (m_finished) return;
  // Makes a second call harmless, so more than one run-end hook may call finish.
  m_finished = true;
  takeDigest(world);
  ReplayEnd end;
  end.frames = m_writer->framesWritten();
  end.outcome = m_outcome.empty() ? "no level decided" : m_outcome;
  m_writer->finish(end);
  if (m_writer->failed()) logError("REPLAY: writing '{}' failed; the file may be short", m_writer->path());
}

// Leaves `outcome` as it was when no level ended. A levelComplete of 3 gives "won level 3"; with
// several such entries in one frame the last one counts.
void ReplayRecorder::readOutcome(World& world, std::string& outcome) {
  for (const TraceEntry& e : world.trace().frameEntries()) {
    if (e.isEvent || (e.key != "levelComplete" && e.key != "gameOver")) continue;
    std::string level;
    std::visit(
        [&](auto&& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
            level = v;
          } else {
            level = fmt::format("{}", v);
          }
        },
        e.value);
    outcome = (e.key == "levelComplete" ? "won level " : "lost level ") + level;
  }
}

void ReplayRecorder::ensureDigests(World& world) {
  // A writer made for --trace is added before the world-created hooks run, so it is found here and
  // shared.
  if (!world.system<TraceWriter>()) world.addSystem(std::make_unique<TraceWriter>(world, nullptr));
}

void ReplayRecorder::completeHeader(ReplayHeader& header, const RunOptions& options) {
  header.game = gameVersionText();
  header.contentHash = gameContentHash();
  header.seed = options.seed;
  header.headless = options.headless;
  // The run's scene is only a fallback: a base header that names a scene or a level keeps its own
  // start.
  if (header.scene.empty() && header.level == 0) header.scene = options.scene;
  header.buildIndex = options.buildIndex;
  header.store = readText(SettingsStore::shared().filePath(), 1 << 20);
  header.script = readText(options.scriptPath, 1 << 20);
  header.windowWidth = RenderSystem::windowSettings().width;
  header.windowHeight = RenderSystem::windowSettings().height;
}

void ReplayRecorder::installInRunner(const std::string& path, const ReplayHeader& base) {
  // `path` and `base` are captured by value because the hook runs later, once per world. Returning
  // false makes the runner end with status 1 before a scene is loaded.
  RunHooks::onWorldCreated().push_back([path, base](World& world, const RunOptions& options) {
    ReplayHeader header = base;
    completeHeader(header, options);
    std::string error;
    auto writer = ReplayWriter::create(path, header, error);
    if (!writer) {
      logError("kerbside: --record: {}", error);
      return false;
    }
    ensureDigests(world);
    world.addSystem(std::make_unique<ReplayRecorder>(world, std::move(writer)));
    return true;
  });
  RunHooks::onRunEnd().push_back([](World& world) {
    if (auto* recorder = world.system<ReplayRecorder>()) recorder->finish(world);
  });
}

}  // namespace kb
