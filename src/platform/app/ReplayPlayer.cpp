/*
 * Feeds a recorded run back into the game frame by frame and checks it against the recorded
 * digests. For each frame the recorded time replaces the measured one, poll restores the recorded
 * input, and endFrame reads the outcome so far; differences gather in a verdict shared with the
 * caller. Verify stops at the first difference, Watch adds pacing, live controls and a text
 * overlay, and Resume runs silently up to a chosen frame and then hands the game to live input.
 * Installation happens through run hooks registered before a world exists, so the player itself is
 * built when the world is.
 */
#include "platform/app/ReplayPlayer.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "platform/app/ReplayHud.h"
#include "platform/app/ReplayRecorder.h"
#include "platform/app/Runner.h"
#include "platform/app/TraceWriter.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputFrame.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace kb {

// Loads the length of the first run of equal frames, because poll counts m_runLeft down and
// refills it only when moving to the next run.
ReplayPlayer::ReplayPlayer(World&, std::shared_ptr<const ReplayData> data, Mode mode,
                           std::shared_ptr<ReplayVerdict> verdict)
    : m_data(std::move(data)), m_mode(mode), m_verdict(std::move(verdict)) {
  if (!m_data->frames.empty()) m_runLeft = m_data->frames[0].count;
}

// Gives the recorded time of the frame about to run. Once the recording is used up, or a resumed
// run has caught up, the measured time passes through unchanged.
std::int64_t ReplayPlayer::nextFrameDelta(std::int64_t measured) const {
  if (m_run >= m_data->frames.size() || (m_mode == Mode::Resume && !catchingUp())) return measured;
  return m_data->frames[m_run].dtNs;
}

// Compares the trace's latest digest with the recorded ones, walking both in frame order. The same
// digest stays visible for many frames, so the frame check makes repeated calls harmless. Only the
// first difference is stored, with divergedAt 0 meaning none so far.
void ReplayPlayer::checkDigest(World& world) {
  const TraceWriter* trace = world.system<TraceWriter>();
  if (!trace) return;
  const TraceWriter::Digest& d = trace->lastDigest();
  if (d.frame <= m_lastHashFrame) return;
  m_lastHash = d.hash;
  m_lastHashFrame = d.frame;
  const auto& digests = m_data->digests;
  // With 60, 120 and 180 recorded, a re-run that goes from 60 straight to 180 is reported as
  // parting at 120, with a re-run hash of 0 to mark the missing digest.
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

void ReplayPlayer::readControls() {
  // Live keys, read before the recorded input replaces them: the game never sees them.
  const Input& in = Input::instance();
  if (in.keyPressed("p")) m_paused = !m_paused;
  // A step also pauses, so pressing it during normal play stops the replay too.
  if (in.keyPressed("period")) {
    m_paused = true;
    m_stepping = true;
  }
  // Index 2 is the fallback when the current speed is not in the table; the bounds below keep the
  // index within its five entries.
  int at = 2;
  for (int i = 0; i < 5; ++i)
    if (kSpeeds[i] == m_speed) at = i;
  if (in.keyPressed("minus") && at > 0) m_speed = kSpeeds[at - 1];
  if (in.keyPressed("equals") && at < 4) m_speed = kSpeeds[at + 1];
}

// Tells the runner how long the next frame should last in real time, where 0 means no waiting.
// Speed changes only this pace, never the recorded delta the game sees: 16,000,000 ns at speed 2
// is shown for 8,000,000 ns.
std::int64_t ReplayPlayer::framePaceNs() const {
  if (m_mode == Mode::Resume) return catchingUp() ? 0 : World::kHeadlessFrame;
  // The frames before the watched level (the menu that chose it) go by as fast as they draw.
  if (m_data->end && m_frame + 1 < m_data->end->watchFrom) return 0;
  const std::int64_t dt = nextFrameDelta(World::kHeadlessFrame);
  return static_cast<std::int64_t>(static_cast<double>(dt) / m_speed);
}

std::vector<std::string> ReplayPlayer::hudLines() const {
  std::vector<std::string> lines;
  // m_frame counts frames already played, so the next one is tested: with watchFrom 500, skipping
  // ends once 499 frames have run.
  const bool skipping = m_data->end && m_frame + 1 < m_data->end->watchFrom;
  lines.push_back(fmt::format("REPLAY  frame {} / {}   {}{}", m_frame, m_data->frameCount,
                              skipping ? "to the level..." : fmt::format("{}x", m_speed),
                              m_paused ? "   PAUSED" : ""));
  if (m_lastHashFrame > 0) {
    const char* verdict = m_verdict->divergedAt != 0 ? "DIVERGED at frame " : "matches";
    lines.push_back(fmt::format("digest of frame {}: {:016x}  {}{}", m_lastHashFrame, m_lastHash, verdict,
                                m_verdict->divergedAt != 0 ? std::to_string(m_verdict->divergedAt) : ""));
  } else {
    lines.emplace_back("digest: none yet (every 60 frames)");
  }
  lines.emplace_back("P pause   . step   - slower   = faster");
  return lines;
}

// Blocks inside the end of a frame, redrawing the same world without advancing it, until the pause
// is lifted, a step is asked for or the window is closing. Without a window no key could end the
// pause, so it returns at once.
void ReplayPlayer::holdWhilePaused(World& world) {
  auto* render = world.system<RenderSystem>();
  Window* window = render ? render->window() : nullptr;
  if (!window) return;
  // Clearing the step here lets each press release one frame: m_paused stays set, so the hold
  // begins again at the end of that frame.
  m_stepping = false;
  while (m_paused && !m_stepping && !window->quitRequested()) {
    window->pollEvents();
    // The held frame's input is put back by the next frame's poll; the live keys only drive the pause.
    Input::instance().pollFrame(0.0);
    readControls();
    render->render(world);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

// Checks any digest made since the last call, then replaces the live input with the recorded one
// and advances the position. After the recording ends, or after a resumed run catches up, it
// leaves the live input in place.
void ReplayPlayer::poll(World& world) {
  checkDigest(world);
  if (m_mode == Mode::Watch) readControls();
  if (m_run >= m_data->frames.size() || (m_mode == Mode::Resume && !catchingUp())) return;
  const ReplayFrames& run = m_data->frames[m_run];
  if (run.input < m_data->inputs.size()) {
    Input::instance().restore(m_data->inputs[run.input]);
    m_lastInput = run.input;
  }
  ++m_frame;
  // A run with count 3 serves three polls; the third brings the counter to 0 and moves on, so
  // nextFrameDelta already answers for the following frame.
  if (--m_runLeft <= 0 && ++m_run < m_data->frames.size()) m_runLeft = m_data->frames[m_run].count;
}

// Refreshes the outcome after every frame and, in Resume mode, performs the hand-over once when
// the stop frame is reached. Volume and input are put right before the callback, so it sees the
// game in its live state.
void ReplayPlayer::endFrame(World& world) {
  ReplayRecorder::readOutcome(world, m_verdict->outcome);
  if (m_mode == Mode::Resume && !m_caughtUp && m_frame >= stopAt()) {
    m_caughtUp = true;
    // Puts back the volume saved when the mixer was muted; a negative value means there is nothing
    // to restore.
    if (m_masterVolume >= 0.0f)
      if (auto* audio = world.system<AudioSystem>())
        audio->engine().mixer().setVolume(AudioMixer::kMaster, m_masterVolume);
    // Nothing the recording held stays held for the live devices: keys, sticks and fingers are let
    // go (the mouse stays where it was), so no key sticks down until the player presses it again.
    if (!m_data->inputs.empty()) {
      const InputFrame& last = m_data->inputs[std::min<std::size_t>(m_lastInput, m_data->inputs.size() - 1)];
      InputFrame neutral;
      // The ramps keep their count and only their values drop to zero.
      neutral.ramps.assign(last.ramps.size(), 0.0f);
      for (Pointer p : last.pointers) {
        if (!p.isMouse()) continue;
        p.held = p.pressed = p.released = p.moved = false;
        p.delta = Vec2(0.0f);
        neutral.pointers.push_back(p);
      }
      neutral.mouseSeen = last.mouseSeen;
      neutral.touchScreen = last.touchScreen;
      neutral.keyboard = last.keyboard;
      neutral.windowSize = last.windowSize;
      Input::instance().restore(neutral);
    }
    m_verdict->framesRun = m_frame;
    if (onCaughtUp) onCaughtUp(world, *m_verdict);
  }
}

// Decides whether another frame should run. Resume never ends the run from here, even after a
// difference; Watch plays on past one to the last recorded frame, while Verify stops there.
bool ReplayPlayer::goOn() const {
  if (m_mode == Mode::Resume) return true;
  if (m_frame >= m_data->frameCount) return false;
  return !(m_mode == Mode::Verify && m_verdict->divergedAt != 0);
}

void ReplayPlayer::finish(World& world) {
  if (m_finished) return;
  m_finished = true;
  // poll sees a digest only at the start of the following frame, so one made in the very last
  // frame has to be collected here.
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

// Registers the hooks that create and drive the player, and returns the verdict they will fill.
// The verdict is shared, so the caller can still read it after the world and its player are gone.
std::shared_ptr<ReplayVerdict> ReplayPlayer::installInRunner(std::shared_ptr<const ReplayData> data,
                                                             Mode mode, bool holdAtEnd) {
  auto verdict = std::make_shared<ReplayVerdict>();
  // A shared slot for the player's address, null until the world exists. The world owns the
  // player; the hooks only borrow it.
  auto player = std::make_shared<ReplayPlayer*>(nullptr);
  RunHooks::onWorldCreated().push_back([data, mode, verdict, player, holdAtEnd](World& world,
                                                                                const RunOptions&) {
    ReplayRecorder::ensureDigests(world);
    auto owned = std::make_unique<ReplayPlayer>(world, data, mode, verdict);
    owned->m_holdAtEnd = holdAtEnd;
    *player = owned.get();
    world.addSystem(std::move(owned));
    if (auto* render = world.system<RenderSystem>(); render && render->window() && mode == Mode::Watch) {
      auto hud = std::make_shared<ReplayHud>();
      ReplayPlayer* self = *player;
      render->setToolOverlay([hud, self](Window& target) { hud->draw(target, self->hudLines()); });
      RunHooks::framePace() = [self] { return self->framePaceNs(); };
    }
    if (auto* render = world.system<RenderSystem>(); render && render->window() && mode == Mode::Resume) {
      // Catching up draws one frame in sixty, with the loading bar over it; then every frame, plain.
      auto hud = std::make_shared<ReplayHud>();
      ReplayPlayer* self = *player;
      render->setToolOverlay([hud, self](Window& target) {
        if (!self->catchingUp()) return;
        const std::int64_t total = std::max<std::int64_t>(self->stopAt(), 1);
        // The bar has 30 cells: frame 300 of 600 fills 15 and shows 50%. Raising the total to at
        // least 1 avoids dividing by zero.
        const int filled = static_cast<int>(30 * self->frame() / total);
        hud->draw(target,
                  {fmt::format("CONTINUING  [{}{}]  {}%", std::string(static_cast<std::size_t>(filled), '#'),
                               std::string(static_cast<std::size_t>(30 - filled), '.'),
                               100 * self->frame() / total)});
      });
      render->setDrawFilter([self] { return !self->catchingUp() || self->frame() % 60 == 0; });
      // The re-run frames' sounds would come all at once: the mixer is silent until the hand-over.
      if (auto* audio = world.system<AudioSystem>()) {
        AudioMixer& mixer = audio->engine().mixer();
        // The volume must be saved before it is set to zero, since endFrame restores this value at
        // the hand-over.
        self->m_masterVolume = mixer.volume(AudioMixer::kMaster);
        mixer.setVolume(AudioMixer::kMaster, 0.0f);
      }
      World* w = &world;
      RunHooks::framePace() = [self, w]() -> std::int64_t {
        // No waiting while catching up; afterwards the world's target rate sets the pace, and a
        // rate of 0 or less means unpaced.
        if (self->catchingUp()) return 0;
        const int fps = w->clock().targetFrameRate();
        return fps > 0 ? kNanosPerSecond / fps : 0;
      };
    }
    return true;
  });
  RunHooks::frameDelta() = [player](std::int64_t measured) {
    return *player ? (*player)->nextFrameDelta(measured) : measured;
  };
  RunHooks::onFrameEnd().push_back([](World& world) {
    ReplayPlayer* player = world.system<ReplayPlayer>();
    if (!player) return true;
    if (player->goOn() && player->paused()) player->holdWhilePaused(world);
    // Leaving this hold does not replay anything: goOn stays false after the last frame, so
    // resuming, stepping or closing the window all end the run.
    if (!player->goOn() && player->m_mode == Mode::Watch && player->m_holdAtEnd) {
      // The end of a watched replay stays on screen until the window closes or a key resumes.
      player->m_paused = true;
      player->holdWhilePaused(world);
    }
    return player->goOn();
  });
  RunHooks::onRunEnd().push_back([](World& world) {
    if (auto* player = world.system<ReplayPlayer>()) player->finish(world);
  });
  return verdict;
}

// Installs the player first, because the second hook looks it up in the world and depends on the
// first having added it. A player that is absent is simply skipped.
void ReplayPlayer::installResume(std::shared_ptr<const ReplayData> data, std::int64_t stopAt,
                                 std::function<void(World&, const ReplayVerdict&)> caughtUp) {
  installInRunner(std::move(data), Mode::Resume);
  RunHooks::onWorldCreated().push_back([stopAt, caughtUp](World& world, const RunOptions&) {
    if (auto* player = world.system<ReplayPlayer>()) {
      player->setStopAt(stopAt);
      player->onCaughtUp = caughtUp;
    }
    return true;
  });
}

// Reports the first failure in order: a digest difference, then an early stop, then a different
// outcome. A recording without a closing block has no outcome to compare, so it can pass on
// digests and frame count alone, and the line says so.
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
  // An empty outcome becomes this wording before the comparison, so the recorded text has to use
  // the same words to match.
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
