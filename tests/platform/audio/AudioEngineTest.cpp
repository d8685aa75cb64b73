// The OpenAL path, rendered through a loopback device: panning, distance, spatial blend, volumes, groups,
// looping and one-shots, measured on the mixed samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "TestClips.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"

namespace kb {
namespace {

struct Levels {
  double left = 0;
  double right = 0;
  double both() const { return std::sqrt((left * left + right * right) / 2); }
};

/// A loopback engine with a looping 440 Hz sine voice, and a way to measure what comes out.
class LoopbackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<AudioEngine>(AudioEngineSettings{AudioMode::Loopback, 48000});
    if (engine->backend() != AudioBackendKind::Loopback) GTEST_SKIP() << "no ALC_SOFT_loopback";
    tone = test::sineClip(0.5);
  }

  /// Renders `seconds` and returns the RMS of each channel over the last three quarters, after OpenAL's
  /// gain and position ramps have settled. Renders in device-sized periods: OpenAL Soft spreads a gain
  /// change over the whole of one render call, up to its 2048-frame update size.
  Levels render(double seconds = 0.1) {
    const int frames = int(seconds * engine->sampleRate());
    constexpr int kPeriod = 256;
    std::vector<float> out(size_t(frames) * 2);
    for (int at = 0; at < frames; at += kPeriod) {
      const int n = std::min(kPeriod, frames - at);
      EXPECT_TRUE(engine->renderLoopback(std::span(out).subspan(size_t(at) * 2), n));
    }
    Levels l;
    const int from = frames / 4;
    for (int f = from; f < frames; ++f) {
      l.left += double(out[size_t(f) * 2]) * out[size_t(f) * 2];
      l.right += double(out[size_t(f) * 2 + 1]) * out[size_t(f) * 2 + 1];
    }
    l.left = std::sqrt(l.left / (frames - from));
    l.right = std::sqrt(l.right / (frames - from));
    return l;
  }

  /// Plays `clip` looping with `s` and measures it alone.
  Levels measure(const VoiceSettings& s, std::shared_ptr<const AudioClip> clip = nullptr) {
    VoiceSettings looping = s;
    looping.loop = true;
    VoiceHandle v = engine->createVoice(looping);
    engine->setClip(v, clip ? clip : tone);
    engine->play(v);
    engine->update(0.0);
    Levels l = render();
    engine->destroyVoice(v);
    render(0.02);  // let the stopped voice fade out before the next measurement
    return l;
  }

  std::unique_ptr<AudioEngine> engine;
  std::shared_ptr<const AudioClip> tone;
};

VoiceSettings positioned(Vec3 p, float blend = 1.0f, float minDistance = 1.0f, float maxDistance = 500.0f) {
  VoiceSettings s;
  s.position = p;
  s.spatialBlend = blend;
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  return s;
}

TEST_F(LoopbackFixture, PansTowardTheSideTheSourceIsOnRelativeToTheListener) {
  const Quat facingBack = glm::angleAxis(kPi, kUp);  // listener looks along -z: its right is world -x
  const struct {
    const char* name;
    Vec3 listener;
    Quat rotation;
    Vec3 source;
    int channels;
    bool leftLouder;
  } cases[] = {
      {"left of listener", {0, 0, 0}, identityQuat(), {-3, 0, 0}, 1, true},
      {"right of listener", {0, 0, 0}, identityQuat(), {3, 0, 0}, 1, false},
      {"listener moved past the source", {10, 0, 0}, identityQuat(), {5, 0, 0}, 1, true},
      {"listener turned round", {0, 0, 0}, facingBack, {-3, 0, 0}, 1, false},
      {"stereo clip is mixed down and positioned", {0, 0, 0}, identityQuat(), {-3, 0, 0}, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine->setListener(c.listener, c.rotation);
    const Levels l = measure(positioned(c.source), c.channels == 2 ? test::sineClip(0.5, 2) : tone);
    ASSERT_GT(l.both(), 0.01);
    const double louder = c.leftLouder ? l.left : l.right;
    const double quieter = c.leftLouder ? l.right : l.left;
    EXPECT_GT(louder, 2.0 * quieter) << "left " << l.left << " right " << l.right;
  }
}

TEST_F(LoopbackFixture, TwoDimensionalVoiceIsCentredWhereverItIs) {
  const Levels l = measure(positioned({-30, 0, 0}, 0.0f));
  ASSERT_GT(l.left, 0.05);
  EXPECT_NEAR(l.left / l.right, 1.0, 0.02);
}

TEST_F(LoopbackFixture, StereoClipIsPositionedOnceItsBlendIsRaised) {
  VoiceSettings s = positioned({-3, 0, 0}, 0.0f);
  s.loop = true;
  VoiceHandle v = engine->createVoice(s);
  engine->setClip(v, test::sineClip(0.5, 2));
  engine->play(v);
  const Levels flat = render();
  EXPECT_NEAR(flat.left / flat.right, 1.0, 0.02);
  s.spatialBlend = 1.0f;
  engine->setSettings(v, s);
  engine->play(v);
  const Levels placed = render();
  EXPECT_GT(placed.left, 2.0 * placed.right);
}

TEST_F(LoopbackFixture, GainFallsAsMinDistanceOverDistanceBetweenMinAndMax) {
  const double reference = measure(positioned({0, 0, 1})).both();  // at min distance: full volume
  ASSERT_GT(reference, 0.05);
  const struct {
    float distance;
    float minDistance;
    float maxDistance;
    double expected;
  } cases[] = {
      {0.5f, 1, 500, 1.0},  // inside min distance: no attenuation
      {2.0f, 1, 500, 0.5},   {4.0f, 1, 500, 0.25},
      {8.0f, 1, 500, 0.125}, {8.0f, 4, 500, 0.5},  // a larger min distance carries further
      {8.0f, 1, 4, 0.25},                          // past max distance it gets no quieter
  };
  for (const auto& c : cases) {
    const double got = measure(positioned({0, 0, c.distance}, 1.0f, c.minDistance, c.maxDistance)).both();
    EXPECT_NEAR(got / reference, c.expected, 0.1 * c.expected)
        << "distance " << c.distance << " min " << c.minDistance << " max " << c.maxDistance;
  }
}

TEST_F(LoopbackFixture, SpatialBlendMovesTheHeardPositionTowardTheListener) {
  const double reference = measure(positioned({0, 0, 1})).both();
  // Source 4 m ahead, min distance 1: blend 0 is heard at the listener, 0.5 at 2 m, 1 at 4 m.
  const struct {
    float blend;
    double expected;
  } cases[] = {{0.0f, 1.0}, {0.5f, 0.5}, {1.0f, 0.25}};
  for (const auto& c : cases) {
    const double got = measure(positioned({0, 0, 4}, c.blend)).both();
    EXPECT_NEAR(got / reference, c.expected, 0.1 * c.expected) << "blend " << c.blend;
  }
  // Half blended to the left still pans left, less than fully positioned.
  const Levels half = measure(positioned({-3, 0, 0}, 0.5f));
  EXPECT_GT(half.left, 1.2 * half.right);
}

TEST_F(LoopbackFixture, EffectiveGainIsVolumeTimesGroupTimesMaster) {
  VoiceSettings plain;
  const double reference = measure(plain).both();
  ASSERT_GT(reference, 0.05);
  const struct {
    float volume;
    const char* group;
    float groupVolume;
    float master;
    double expected;
  } cases[] =
      {
          {0.5f, "", 1.0f, 1.0f, 0.5},       {1.0f, "SFX", 0.5f, 1.0f, 0.5},
          {0.5f, "SFX", 0.5f, 0.5f, 0.125},  {1.0f, "Music", 0.0f, 1.0f, 0.0},
          {1.0f, "Master", 0.5f, 0.5f, 0.5},  // routed to Master: master counts once
          {2.0f, "", 1.0f, 1.0f, 1.0},        // volume is clamped to 1
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " group '" << c.group << "'");
    engine->setGroupVolume("Master", 1.0f);
    if (*c.group) engine->setGroupVolume(c.group, c.groupVolume);
    engine->setGroupVolume("Master", c.master);
    VoiceSettings s;
    s.volume = c.volume;
    s.group = c.group;
    EXPECT_NEAR(measure(s).both() / reference, c.expected, 0.02 + 0.05 * c.expected);
    if (*c.group) engine->setGroupVolume(c.group, 1.0f);
  }
}

TEST_F(LoopbackFixture, GroupVolumeChangeReachesAPlayingVoice) {
  VoiceSettings s;
  s.loop = true;
  s.group = "Music";
  VoiceHandle v = engine->createVoice(s);
  engine->setClip(v, tone);
  engine->play(v);
  const double before = render().both();
  engine->mixer().setVolume("Music", 0.25f);  // through the mixer directly: picked up by update
  engine->update(1.0 / 60);
  EXPECT_NEAR(render().both() / before, 0.25, 0.03);
}

TEST_F(LoopbackFixture, UnknownGroupLogsOnceAndPlaysAtMaster) {
  LogCapture log;
  VoiceSettings s;
  s.group = "Ambience";
  const double a = measure(s).both();
  const double b = measure(s).both();
  EXPECT_GT(a, 0.05);
  EXPECT_NEAR(a, b, 0.01);
  EXPECT_EQ(log.count("Ambience"), 1) << log.text();
}

TEST_F(LoopbackFixture, NonLoopingClipStopsAfterItsLengthLoopingOneCarriesOn) {
  auto shortTone = test::sineClip(0.1);
  VoiceSettings once;
  VoiceSettings looping;
  looping.loop = true;
  VoiceHandle a = engine->createVoice(once);
  VoiceHandle b = engine->createVoice(looping);
  engine->setClip(a, shortTone);
  engine->setClip(b, shortTone);
  engine->play(a);
  EXPECT_TRUE(engine->isPlaying(a));
  render(0.05);
  EXPECT_TRUE(engine->isPlaying(a));
  EXPECT_NEAR(engine->playbackTime(a), 0.05, 0.01);
  render(0.1);
  EXPECT_FALSE(engine->isPlaying(a));
  EXPECT_LT(render(0.05).both(), 1e-4);  // and it is silent

  engine->play(b);
  render(0.25);
  EXPECT_TRUE(engine->isPlaying(b));
  EXPECT_GT(render(0.05).both(), 0.05);
  engine->stop(b);
  EXPECT_FALSE(engine->isPlaying(b));
}

TEST_F(LoopbackFixture, OneShotPlaysOnceAndItsPooledVoiceIsReclaimed) {
  VoiceHandle shot = engine->playOneShot(test::sineClip(0.05), VoiceSettings{});
  ASSERT_TRUE(engine->isAlive(shot));
  EXPECT_TRUE(engine->isPlaying(shot));
  EXPECT_GT(render(0.02).both(), 0.05);
  render(0.05);
  engine->update(1.0 / 60);
  EXPECT_FALSE(engine->isAlive(shot));
  EXPECT_EQ(engine->voiceCount(), 0);
  EXPECT_LT(render(0.05).both(), 1e-4);
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

// Ogg clips decode only when an output mixes them: the silent output times a voice from the clip's
// length alone, the loopback one needs (and gets) the real samples.
TEST(OggClipDecoding, OnlyAMixingOutputDecodesTheClip) {
  const char* path = "tests/platform/audio/data/tone_mono_22k.ogg";
  {
    auto clip = AudioClip::load(path);
    ASSERT_NE(clip, nullptr);
    AudioEngine silent{AudioEngineSettings{AudioMode::Silent}};
    VoiceHandle v = silent.createVoice(VoiceSettings{});
    silent.setClip(v, clip);
    silent.play(v);
    int frames = 0;
    while (silent.isPlaying(v) && frames < 600) {
      silent.update(1.0 / 60.0);
      ++frames;
    }
    // 0.25 s of tone ends on the 15th frame, with the clip never decoded.
    EXPECT_EQ(frames, int(std::ceil(clip->length() * 60.0 - 1e-6)));
    EXPECT_FALSE(clip->decoded());
  }
  {
    auto clip = AudioClip::load(path);
    ASSERT_NE(clip, nullptr);
    AudioEngine loop{AudioEngineSettings{AudioMode::Loopback, 48000}};
    if (loop.backend() != AudioBackendKind::Loopback) GTEST_SKIP() << "no ALC_SOFT_loopback";
    VoiceHandle v = loop.createVoice(VoiceSettings{});
    loop.setClip(v, clip);
    EXPECT_TRUE(clip->decoded());
    loop.play(v);
    std::vector<float> out(std::size_t{4800} * 2);
    ASSERT_TRUE(loop.renderLoopback(out, 4800));
    double peak = 0;
    for (float s : out) peak = std::max(peak, double(std::abs(s)));
    EXPECT_GT(peak, 0.1);  // the tone, not silence
  }
}

}  // namespace
}  // namespace kb
