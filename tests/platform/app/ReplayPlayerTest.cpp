#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/app/ReplayPlayer.h"
#include "platform/app/ReplayRecorder.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

using namespace kb;

namespace {

InputCommand keyCommand(InputCommand::Kind kind, const char* key) {
  InputCommand c;
  c.kind = kind;
  c.key = keyFromName(key);
  return c;
}

// Frames 1..n hold "left", n+1..2n hold "right"; frame times 10 ms then 20 ms.
std::shared_ptr<ReplayData> frames(std::int64_t n = 3) {
  auto d = std::make_shared<ReplayData>();
  InputFrame left, right;
  left.held = {static_cast<std::uint16_t>(keyFromName("left"))};
  right.held = {static_cast<std::uint16_t>(keyFromName("right"))};
  d->inputs = {left, right};
  d->frames = {ReplayFrames{n, 10'000'000, 0}, ReplayFrames{n, 20'000'000, 1}};
  d->frameCount = 2 * n;
  return d;
}

}  // namespace

// Each frame gets its recorded time and input, whatever the devices did; the run stops after the last.
TEST(ReplayPlayer, GivesBackEachFramesTimeAndInput) {
  World world(WorldConfig{1, true});
  world.requireSystem<InputSystem>();
  auto verdict = std::make_shared<ReplayVerdict>();
  auto* player = new ReplayPlayer(world, frames(), ReplayPlayer::Mode::Verify, verdict);
  world.addSystem(std::unique_ptr<WorldSystem>(player));
  const char* want[] = {"left", "left", "left", "right", "right", "right"};
  const std::int64_t dt[] = {10'000'000, 10'000'000, 10'000'000, 20'000'000, 20'000'000, 20'000'000};
  for (int f = 0; f < 6; ++f) {
    ASSERT_TRUE(player->goOn()) << f;
    EXPECT_EQ(player->nextFrameDelta(1), dt[f]) << f;
    Input::instance().queueCommand(keyCommand(InputCommand::Kind::KeyDown, "down"));
    world.runFrame(player->nextFrameDelta(1));
    EXPECT_TRUE(Input::instance().keyHeld(want[f])) << f;
    EXPECT_FALSE(Input::instance().keyHeld("down")) << f;
  }
  EXPECT_FALSE(player->goOn());
  EXPECT_EQ(world.clock().realTimeNs(), 90'000'000);
  player->finish(world);
  EXPECT_TRUE(verdict->finished);
  EXPECT_EQ(verdict->framesRun, 6);
}

// Watching: P pauses, period steps (and pauses), minus and equals walk the speeds within 0.25x..4x,
// and the frame pace follows the speed.
TEST(ReplayPlayer, WatchKeysPauseStepAndChangeSpeed) {
  World world(WorldConfig{1, true});
  world.requireSystem<InputSystem>();
  auto* player =
      new ReplayPlayer(world, frames(20), ReplayPlayer::Mode::Watch, std::make_shared<ReplayVerdict>());
  world.addSystem(std::unique_ptr<WorldSystem>(player));
  const auto press = [&](const char* key) {
    Input::instance().queueCommand(keyCommand(InputCommand::Kind::KeyDown, key));
    Input::instance().queueCommand(keyCommand(InputCommand::Kind::KeyUp, key));
    world.runFrame(World::kHeadlessFrame);
  };
  struct Step {
    const char* key;
    double speed;
    bool paused;
  };
  const Step steps[] = {{"equals", 2.0, false}, {"equals", 4.0, false}, {"equals", 4.0, false},
                        {"minus", 2.0, false},  {"minus", 1.0, false},  {"minus", 0.5, false},
                        {"minus", 0.25, false}, {"minus", 0.25, false}, {"p", 0.25, true},
                        {"p", 0.25, false},     {"period", 0.25, true}};
  for (const Step& s : steps) {
    ASSERT_TRUE(player->goOn());
    press(s.key);
    EXPECT_EQ(player->speed(), s.speed) << s.key;
    EXPECT_EQ(player->paused(), s.paused) << s.key;
  }
  EXPECT_EQ(player->framePaceNs(), player->nextFrameDelta(0) * 4);
  EXPECT_NE(player->hudLines().front().find("PAUSED"), std::string::npos);
}

// Resuming: frames up to the stop get the recorded time and input; then the live devices have the run,
// with nothing the recording held still held, and it goes on past the recording's end.
TEST(ReplayPlayer, ResumeHandsOverAtTheStopWithNothingHeld) {
  World world(WorldConfig{1, true});
  world.requireSystem<InputSystem>();
  auto verdict = std::make_shared<ReplayVerdict>();
  auto* player = new ReplayPlayer(world, frames(), ReplayPlayer::Mode::Resume, verdict);
  world.addSystem(std::unique_ptr<WorldSystem>(player));
  player->setStopAt(2);
  int caughtUpAt = 0;
  player->onCaughtUp = [&](World& w, const ReplayVerdict&) {
    caughtUpAt = static_cast<int>(w.clock().frameCount());
  };
  for (int f = 1; f <= 8; ++f) {
    EXPECT_EQ(player->catchingUp(), f <= 2) << f;
    EXPECT_EQ(player->nextFrameDelta(5'000'000), f <= 2 ? 10'000'000 : 5'000'000) << f;
    if (f == 5) Input::instance().queueCommand(keyCommand(InputCommand::Kind::KeyDown, "x"));
    world.runFrame(player->nextFrameDelta(5'000'000));
    EXPECT_TRUE(player->goOn());
    if (f < 2) {
      EXPECT_TRUE(Input::instance().keyHeld("left")) << f;  // (frame 2 read it too, then handed over)
    }
  }
  EXPECT_EQ(caughtUpAt, 2);
  EXPECT_FALSE(Input::instance().keyHeld("left")) << "the recording's key is let go at the hand-over";
  EXPECT_FALSE(Input::instance().keyHeld("right")) << "frames after the stop are not restored";
  EXPECT_TRUE(Input::instance().keyHeld("x")) << "the live keys reach the game";
}

// Recording: the frames played so far reach the file when the window loses the focus (an app sent
// to the background), not only every 120 frames.
TEST(ReplayRecorder, LosingTheFocusFlushesTheFramesSoFar) {
  const auto path =
      std::filesystem::temp_directory_path() / ("kb_focus_" + std::to_string(::getpid()) + ".kbr");
  World world(WorldConfig{1, true});
  world.requireSystem<InputSystem>();
  ReplayHeader header;
  header.game = gameVersionText();
  header.contentHash = "0000000000000000";
  std::string error;
  auto writer = ReplayWriter::create(path.string(), header, error);
  ASSERT_TRUE(writer) << error;
  world.addSystem(std::make_unique<ReplayRecorder>(world, std::move(writer)));
  const auto framesOnDisk = [&] {
    ReplayData d;
    std::string why;
    EXPECT_TRUE(ReplayReader::read(path.string(), d, why)) << why;
    return d.frameCount;
  };
  for (int f = 0; f < 10; ++f) world.runFrame(World::kHeadlessFrame);
  EXPECT_EQ(framesOnDisk(), 0) << "nothing flushed yet";
  Input::instance().loseFocus();
  world.runFrame(World::kHeadlessFrame);
  EXPECT_EQ(framesOnDisk(), 11);
  std::filesystem::remove(path);
}
