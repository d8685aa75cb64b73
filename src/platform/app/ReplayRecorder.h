#pragma once
// ReplayRecorder: writes the run being played to a replay file (ReplayFile.h): each frame's real
// frame time and input as the input layer answered it, the trace's digest hash every 60th frame,
// and at the end the outcome. Input is taken in the poll phase, after the input system.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/ReplayFile.h"
#include "platform/core/WorldSystem.h"

namespace kb {

class World;

class ReplayRecorder final : public WorldSystem {
 public:
  ReplayRecorder(World& world, std::unique_ptr<ReplayWriter> writer);
  ~ReplayRecorder() override;

  void poll(World& world) override;
  void endFrame(World& world) override;
  /// After the input system (100) in the poll phase; before the trace writer (1000) at the frame's
  /// end, so this frame's events are still there to read.
  int order() const override { return 999; }

  /// Writes the last digest and the closing block. Called when the run stops.
  void finish(World& world);
  ReplayWriter& writer() { return *m_writer; }

  /// Called at the end of a frame in which a level was won or lost (the trace's `levelComplete` or
  /// `gameOver`), with the outcome and the frame its level started in (`levelStart`; 0 if unseen).
  std::function<void(ReplayRecorder&, const std::string& outcome, std::int64_t levelFrom)> onLevelEnd;

  /// Records every run of this process into `path`. `base` carries what the caller knows of the
  /// start (level, fighter, variant, bot); the rest (content, seed, settings, script, window) is
  /// filled in when the world is made. An unwritable file stops the run (status 1) with one line.
  static void installInRunner(const std::string& path, const ReplayHeader& base);

  /// Fills the header fields a run's options and its settings store decide.
  static void completeHeader(ReplayHeader& header, const struct RunOptions& options);
  /// Notes the level's end from this frame's trace events: "won level N" / "lost level N".
  static void readOutcome(World& world, std::string& outcome);
  /// Records a digest into the trace writer's world if it has none yet (a trace without a file).
  static void ensureDigests(World& world);

 private:
  void takeDigest(World& world);

  std::unique_ptr<ReplayWriter> m_writer;
  std::int64_t m_lastRealNs = 0;
  std::int64_t m_lastDigestFrame = 0;
  std::string m_outcome;
  std::int64_t m_levelFrom = 0;
  bool m_finished = false;
};

}  // namespace kb
