#include "platform/app/ReplayPlayer.h"

#include <fmt/format.h>

#include "platform/app/ReplayRecorder.h"
#include "platform/app/Runner.h"
#include "platform/app/TraceWriter.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace kb {

ReplayPlayer::ReplayPlayer(World&, std::shared_ptr<const ReplayData> data, Mode mode,
                           std::shared_ptr<ReplayVerdict> verdict)
    : m_data(std::move(data)), m_mode(mode), m_verdict(std::move(verdict)) {
  if (!m_data->frames.empty()) m_runLeft = m_data->frames[0].count;
}

std::int64_t ReplayPlayer::nextFrameDelta(std::int64_t measured) const {
  if (m_run >= m_data->frames.size()) return measured;
  return m_data->frames[m_run].dtNs;
}

void ReplayPlayer::checkDigest(World& world) {
  const TraceWriter* trace = world.system<TraceWriter>();
  if (!trace) return;
  const TraceWriter::Digest& d = trace->lastDigest();
  if (d.frame <= m_lastHashFrame) return;
  m_lastHash = d.hash;
  m_lastHashFrame = d.frame;
  const auto& digests = m_data->digests;
  while (m_nextDigest < digests.size() && digests[m_nextDigest].frame < d.frame) {
    // A recorded digest the re-run never made: the runs parted before it.
    if (m_verdict->divergedAt == 0) {
      m_verdict->divergedAt = digests[m_nextDigest].frame;
      m_verdict->recordedHash = digests[m_nextDigest].hash;
      m_verdict->rerunHash = 0;
    }
    ++m_nextDigest;
  }
  if (m_nextDigest < digests.size() && digests[m_nextDigest].frame == d.frame) {
    if (digests[m_nextDigest].hash == d.hash) {
      ++m_verdict->digestsMatched;
    } else if (m_verdict->divergedAt == 0) {
      m_verdict->divergedAt = d.frame;
      m_verdict->recordedHash = digests[m_nextDigest].hash;
      m_verdict->rerunHash = d.hash;
    }
    ++m_nextDigest;
  }
}

void ReplayPlayer::poll(World& world) {
  checkDigest(world);
  if (m_run >= m_data->frames.size()) return;
  const ReplayFrames& run = m_data->frames[m_run];
  if (run.input < m_data->inputs.size()) Input::instance().restore(m_data->inputs[run.input]);
  ++m_frame;
  if (--m_runLeft <= 0 && ++m_run < m_data->frames.size()) m_runLeft = m_data->frames[m_run].count;
}

void ReplayPlayer::endFrame(World& world) { ReplayRecorder::readOutcome(world, m_verdict->outcome); }

bool ReplayPlayer::goOn() const {
  if (m_frame >= m_data->frameCount) return false;
  return !(m_mode == Mode::Verify && m_verdict->divergedAt != 0);
}

void ReplayPlayer::finish(World& world) {
  if (m_finished) return;
  m_finished = true;
  checkDigest(world);
  // Digests past the last frame run were never reached (the run stopped early).
  if (m_verdict->divergedAt == 0 && m_nextDigest < m_data->digests.size() && m_frame >= m_data->frameCount &&
      m_data->digests[m_nextDigest].frame <= m_frame) {
    m_verdict->divergedAt = m_data->digests[m_nextDigest].frame;
    m_verdict->recordedHash = m_data->digests[m_nextDigest].hash;
  }
  m_verdict->framesRun = m_frame;
  m_verdict->finished = m_frame >= m_data->frameCount;
}

std::shared_ptr<ReplayVerdict> ReplayPlayer::installInRunner(std::shared_ptr<const ReplayData> data,
                                                             Mode mode) {
  auto verdict = std::make_shared<ReplayVerdict>();
  auto player = std::make_shared<ReplayPlayer*>(nullptr);
  RunHooks::onWorldCreated().push_back([data, mode, verdict, player](World& world, const RunOptions&) {
    ReplayRecorder::ensureDigests(world);
    auto owned = std::make_unique<ReplayPlayer>(world, data, mode, verdict);
    *player = owned.get();
    world.addSystem(std::move(owned));
    return true;
  });
  RunHooks::frameDelta() = [player](std::int64_t measured) {
    return *player ? (*player)->nextFrameDelta(measured) : measured;
  };
  RunHooks::onFrameEnd().push_back([](World& world) {
    const ReplayPlayer* player = world.system<ReplayPlayer>();
    return player == nullptr || player->goOn();
  });
  RunHooks::onRunEnd().push_back([](World& world) {
    if (auto* player = world.system<ReplayPlayer>()) player->finish(world);
  });
  return verdict;
}

std::string ReplayPlayer::verdictLine(const std::string& path, const ReplayData& data,
                                      const ReplayVerdict& v) {
  if (v.divergedAt != 0) {
    if (v.rerunHash == 0)
      return fmt::format(
          "REPLAY DIVERGES: {}: first at frame {} (recorded digest {:016x}; the re-run made none)", path,
          v.divergedAt, v.recordedHash);
    return fmt::format("REPLAY DIVERGES: {}: first at frame {} (recorded digest {:016x}, re-run {:016x})",
                       path, v.divergedAt, v.recordedHash, v.rerunHash);
  }
  if (!v.finished)
    return fmt::format("REPLAY DIVERGES: {}: the re-run stopped at frame {} of {}", path, v.framesRun,
                       data.frameCount);
  const std::string outcome = v.outcome.empty() ? "no level decided" : v.outcome;
  if (data.end && data.end->outcome != outcome)
    return fmt::format(
        "REPLAY DIVERGES: {}: every digest matched but the outcome differs (recorded '{}', re-run "
        "'{}')",
        path, data.end->outcome, outcome);
  std::string line = fmt::format("REPLAY OK: {}: {} frames, {} digests match; outcome: {}", path,
                                 data.frameCount, v.digestsMatched, outcome);
  if (!data.end)
    line +=
        fmt::format(" (the recording was cut off; verified to its last flush at frame {})", data.frameCount);
  return line;
}

}  // namespace kb
