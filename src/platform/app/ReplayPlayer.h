#pragma once
// ReplayPlayer: plays a replay file back. Each frame gets the recorded real frame time (through the
// runner's frame-time hook) and, after the input system's poll, the recorded input in place of the
// devices'. The trace's digest hash is compared with the recorded one every 60th frame; the run stops
// after the last recorded frame (and, when verifying, at the first digest that differs).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/ReplayFile.h"
#include "platform/core/WorldSystem.h"

namespace kb {

class World;

/// What a played-back replay came to.
struct ReplayVerdict {
  std::int64_t framesRun = 0;
  std::int64_t digestsMatched = 0;
  /// The first recorded digest the re-run did not match (0: none).
  std::int64_t divergedAt = 0;
  std::uint64_t recordedHash = 0, rerunHash = 0;
  std::string outcome;  ///< the re-run's ("won level 1", ...)
  bool finished = false;

  bool ok() const { return divergedAt == 0 && finished; }
};

class ReplayPlayer final : public WorldSystem {
 public:
  /// Verify: stop at the first digest that differs. Watch: play it through. Resume: re-run up to a
  /// frame as fast as it goes, then hand the run to the live devices (`onCaughtUp`).
  enum class Mode { Verify, Watch, Resume };

  ReplayPlayer(World& world, std::shared_ptr<const ReplayData> data, Mode mode,
               std::shared_ptr<ReplayVerdict> verdict);

  void poll(World& world) override;
  void endFrame(World& world) override;
  /// After the input system; before a recorder (999), which then records the restored input.
  int order() const override { return 998; }

  /// The real frame time of the frame about to run.
  std::int64_t nextFrameDelta(std::int64_t measured) const;
  /// False once the run should stop (the recording is used up, or a digest differed when verifying).
  bool goOn() const;
  /// Picks up the last digest and fills the verdict's outcome. Called when the run stops.
  void finish(World& world);

  std::int64_t frame() const { return m_frame; }
  /// Watching: the playback speed (0.25 to 4), paused, and the lines the window shows.
  double speed() const { return m_speed; }
  bool paused() const { return m_paused; }
  std::vector<std::string> hudLines() const;
  /// Watching in a window: the real time a frame should take at the current speed.
  std::int64_t framePaceNs() const;
  /// Watching in a window: holds the run while paused, drawing and reading the keys, until resumed,
  /// stepped one frame or the window closes.
  void holdWhilePaused(World& world);
  /// The speeds the minus and equals keys step through.
  static constexpr double kSpeeds[] = {0.25, 0.5, 1.0, 2.0, 4.0};
  std::int64_t frameCount() const { return m_data->frameCount; }
  /// The latest digest hash the re-run made, and its frame (0 before the first).
  std::uint64_t lastHash() const { return m_lastHash; }
  std::int64_t lastHashFrame() const { return m_lastHashFrame; }

  /// Resuming: the last frame re-run from the recording (default: its last frame).
  void setStopAt(std::int64_t frame) { m_stopAt = frame; }
  std::int64_t stopAt() const { return m_stopAt > 0 ? m_stopAt : m_data->frameCount; }
  /// Resuming: true while frames are still re-run from the recording.
  bool catchingUp() const { return m_mode == Mode::Resume && m_frame < stopAt(); }
  /// Resuming: called once after the last re-run frame, at the end of that frame.
  std::function<void(World&, const ReplayVerdict&)> onCaughtUp;

  /// Plays `data` back in this process's run and returns where its verdict will be. Watching in a
  /// window with `holdAtEnd`, the last frame stays on screen (paused) until the window closes.
  static std::shared_ptr<ReplayVerdict> installInRunner(std::shared_ptr<const ReplayData> data, Mode mode,
                                                        bool holdAtEnd = false);
  /// Re-runs `data` up to frame `stopAt` (0: its last) as fast as it goes, then calls `caughtUp` and
  /// lets the run go on with the live devices.
  static void installResume(std::shared_ptr<const ReplayData> data, std::int64_t stopAt,
                            std::function<void(World&, const ReplayVerdict&)> caughtUp);
  /// The one line `--verify` prints for `verdict` of the replay in `path`.
  static std::string verdictLine(const std::string& path, const ReplayData& data,
                                 const ReplayVerdict& verdict);

 private:
  void checkDigest(World& world);
  void readControls();

  std::shared_ptr<const ReplayData> m_data;
  Mode m_mode;
  std::shared_ptr<ReplayVerdict> m_verdict;
  std::int64_t m_frame = 0;  // frames restored so far
  std::size_t m_run = 0;     // run of frames holding frame m_frame + 1
  std::int64_t m_runLeft = 0;
  std::size_t m_nextDigest = 0;
  std::uint64_t m_lastHash = 0;
  std::int64_t m_lastHashFrame = 0;
  bool m_finished = false;
  double m_speed = 1.0;
  bool m_paused = false;
  bool m_stepping = false;
  bool m_holdAtEnd = false;
  std::int64_t m_stopAt = 0;
  bool m_caughtUp = false;
  std::uint32_t m_lastInput = 0;
  float m_masterVolume = -1.0f;  // resuming in a window: the mixer's volume to give back at the hand-over
};

}  // namespace kb
