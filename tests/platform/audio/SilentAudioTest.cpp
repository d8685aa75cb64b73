// The silent backend keeps time like a real one; the engine's handles, limits and bad calls.

#include <gtest/gtest.h>

#include "TestClips.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"

namespace kb {
namespace {

// A sixtieth has no exact double, so sums of it drift by tiny amounts; the playback time checks
// after many steps therefore allow 1e-6.
constexpr double kFrame = 1.0 / 60.0;

class SilentFixture : public ::testing::Test {
 protected:
  // Voices advance by the seconds handed to update(), so the tests set the pace themselves and
  // never have to wait.
  AudioEngine engine{AudioEngineSettings{AudioMode::Silent}};
  std::shared_ptr<const AudioClip> oneSecond = test::sineClip(1.0, 1, 8000);

  // Leaves the voice stopped with its clip set, so each test chooses when to call play().
  VoiceHandle voiceWith(std::shared_ptr<const AudioClip> clip, VoiceSettings s = {}) {
    VoiceHandle v = engine.createVoice(s);
    engine.setClip(v, std::move(clip));
    return v;
  }
  /// Frames until the voice stops, up to `limit`.
  int framesUntilStopped(VoiceHandle v, int limit = 1000) {
    // Counts from 1 so that the result includes the update that ended the clip: a 1 s clip gives
    // 60, not 59.
    for (int i = 1; i <= limit; ++i) {
      engine.update(kFrame);
      if (!engine.isPlaying(v)) return i;
    }
    // No test expects -1, so a voice that never stops fails its comparison instead of hanging the
    // run.
    return -1;
  }
};

TEST_F(SilentFixture, ClipPlaysForItsLengthScaledByPitch) {
  EXPECT_EQ(engine.backend(), AudioBackendKind::Silent);
  const struct {
    float pitch;
    // Frames are 60 divided by pitch: at pitch 2 the one-second clip lasts 0.5 s, which is 30
    // updates.
    int frames;
  } cases[] = {{1.0f, 60}, {2.0f, 30}, {0.5f, 120}};
  for (const auto& c : cases) {
    VoiceSettings s;
    s.pitch = c.pitch;
    VoiceHandle v = voiceWith(oneSecond, s);
    engine.play(v);
    EXPECT_TRUE(engine.isPlaying(v));
    // Sixty 1/60 s frames make exactly one second: the sixtieth frame ends a 1 s clip.
    EXPECT_EQ(framesUntilStopped(v), c.frames) << "pitch " << c.pitch;
    // A voice that ran out reads as rewound to 0, not as parked at the clip's end.
    EXPECT_DOUBLE_EQ(engine.playbackTime(v), 0.0);
    engine.destroyVoice(v);
  }
}

TEST_F(SilentFixture, LoopingVoiceWrapsAndKeepsPlayingUntilStopped) {
  VoiceSettings s;
  s.loop = true;
  VoiceHandle v = voiceWith(oneSecond, s);
  engine.play(v);
  // 90 frames are 1.5 s, so the one-second clip wraps once and stands at 0.5 s.
  for (int i = 0; i < 90; ++i) engine.update(kFrame);
  EXPECT_TRUE(engine.isPlaying(v));
  EXPECT_NEAR(engine.playbackTime(v), 0.5, 1e-6);
  engine.stop(v);
  EXPECT_FALSE(engine.isPlaying(v));
  engine.play(v);  // from the start again
  engine.update(0.25);
  // Had stop() kept the old position, this would read 0.75.
  EXPECT_NEAR(engine.playbackTime(v), 0.25, 1e-6);
}

TEST_F(SilentFixture, ReplayRestartsAndNewClipStops) {
  VoiceHandle v = voiceWith(oneSecond);
  engine.play(v);
  engine.update(0.75);
  engine.play(v);
  // 0.75 s and 0.5 s together pass the end of the one-second clip, so the voice is still playing
  // only if the second play() went back to 0.
  engine.update(0.5);
  EXPECT_TRUE(engine.isPlaying(v)) << "play() while playing restarts from the start";
  engine.setClip(v, test::sineClip(0.1, 1, 8000));
  EXPECT_FALSE(engine.isPlaying(v));
  engine.play(v);
  EXPECT_EQ(framesUntilStopped(v), 6);
}

TEST_F(SilentFixture, OneShotsEndReclaimTheirVoiceAndTheOldestIsCutWhenThePoolIsFull) {
  // The third setting, 2, is how many one-shots this engine holds at once.
  AudioEngine small{AudioEngineSettings{AudioMode::Silent, 48000, 2}};
  VoiceHandle a = small.playOneShot(oneSecond);
  // Time passes between the shots so that they differ in age and the oldest is unambiguous.
  small.update(0.1);
  VoiceHandle b = small.playOneShot(oneSecond);
  small.update(0.1);
  VoiceHandle c = small.playOneShot(oneSecond);
  EXPECT_FALSE(small.isAlive(a)) << "oldest cut for the third";
  EXPECT_TRUE(small.isPlaying(b));
  EXPECT_TRUE(small.isPlaying(c));
  EXPECT_EQ(small.voiceCount(), 2);
  // c has not advanced yet and needs all sixty frames; b is 0.1 s ahead and ends earlier.
  for (int i = 0; i < 60; ++i) small.update(kFrame);
  EXPECT_FALSE(small.isAlive(b));
  EXPECT_FALSE(small.isAlive(c));
  EXPECT_EQ(small.voiceCount(), 0);
  // A one-shot never loops, whatever its settings say.
  VoiceSettings looping;
  looping.loop = true;
  VoiceHandle d = small.playOneShot(oneSecond, looping);
  // One frame more than the clip needs; a looping voice would still be alive here.
  for (int i = 0; i < 61; ++i) small.update(kFrame);
  EXPECT_FALSE(small.isAlive(d));
}

TEST_F(SilentFixture, HandlesReadAsAbsentOnceTheirVoiceIsGone) {
  VoiceHandle v = voiceWith(oneSecond);
  engine.destroyVoice(v);
  EXPECT_FALSE(engine.isAlive(v));
  VoiceHandle reused = engine.createVoice();
  // The freed slot is handed out again, so the index alone cannot tell the old voice from the new
  // one. The handles have to differ elsewhere.
  EXPECT_EQ(reused.index, v.index);
  EXPECT_NE(reused, v);
  // Calls through the stale handle touch nothing.
  engine.setClip(v, oneSecond);
  engine.play(v);
  EXPECT_FALSE(engine.isPlaying(reused));
  EXPECT_EQ(engine.clip(reused), nullptr);
  EXPECT_FALSE(engine.isAlive(VoiceHandle{}));
  EXPECT_FALSE(engine.isAlive(VoiceHandle{999, 1}));
}

TEST_F(SilentFixture, BadCallsLogOnceAndChangeNothing) {
  LogCapture log;
  VoiceHandle v = engine.createVoice();
  // The voice has no clip yet, which makes this the one bad call that is logged.
  engine.play(v);
  EXPECT_FALSE(engine.isPlaying(v));
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
  EXPECT_FALSE(engine.playOneShot(nullptr).isValid());

  // Out-of-range and non-finite settings are clamped, not passed on.
  VoiceSettings s;
  // NaN fails every ordered comparison, so std::clamp alone would hand it back unchanged; the
  // engine has to turn it into 0.
  s.volume = std::nanf("");
  s.pitch = -3.0f;
  s.spatialBlend = 7.0f;
  s.minDistance = -1.0f;
  // This maximum lies below any valid minimum, so the two distances must be corrected together to
  // keep their order.
  s.maxDistance = 0.0f;
  s.position = Vec3(INFINITY, 0, 0);
  engine.setSettings(v, s);
  const VoiceSettings got = engine.settings(v);
  EXPECT_EQ(got.volume, 0.0f);
  EXPECT_GT(got.pitch, 0.0f);
  EXPECT_EQ(got.spatialBlend, 1.0f);
  EXPECT_GT(got.minDistance, 0.0f);
  EXPECT_GE(got.maxDistance, got.minDistance);
  EXPECT_EQ(got.position, Vec3(0.0f));
  // Nothing is expected after these two steps except that they return.
  engine.update(std::nan(""));
  engine.update(-1.0);
}

TEST_F(SilentFixture, VoiceLimitIsLoggedOnceAndRefusesMore) {
  LogCapture log;
  std::vector<VoiceHandle> made;
  // Six calls go past the limit, yet the log must hold a single line for all of them.
  for (int i = 0; i < AudioEngine::kMaxVoices + 6; ++i) made.push_back(engine.createVoice());
  const auto valid = std::count_if(made.begin(), made.end(), [](VoiceHandle h) { return h.isValid(); });
  EXPECT_EQ(valid, AudioEngine::kMaxVoices);
  EXPECT_EQ(log.lines().size(), 1u) << log.text();
  // A one-shot finds no voice either, and says nothing more.
  EXPECT_FALSE(engine.playOneShot(oneSecond).isValid());
}

TEST(AudioEngineAuto, AlwaysComesUpAndPlays) {
  // On a machine without a sound card this is the null output; with none at all, silent.
  AudioEngine engine;
  VoiceHandle v = engine.createVoice();
  engine.setClip(v, test::sineClip(0.5));
  engine.play(v);
  EXPECT_TRUE(engine.isPlaying(v)) << toString(engine.backend());
  engine.stop(v);
  // No update() runs in between, so stop() has to show in isPlaying() at once.
  EXPECT_FALSE(engine.isPlaying(v));
}

}  // namespace
}  // namespace kb
