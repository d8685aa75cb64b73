// Recording what the loopback output mixes during a run (the game's --audio-out).

#include <gtest/gtest.h>

#include <filesystem>

#include "TestClips.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "testing/HeadlessWorld.h"

namespace kb {
namespace {

class CaptureWorld : public test::HeadlessWorld {
 protected:
  CaptureWorld() { AudioSystem::overrideEngineSettings(AudioEngineSettings{AudioMode::Loopback, 48000}); }
  ~CaptureWorld() override {
    // The world goes first, while the override still stands. The override is static, so leaving it
    // set would carry loopback output into later tests of the same process.
    world.reset();
    AudioSystem::overrideEngineSettings(std::nullopt);
  }
  AudioSystem& audio() { return w().requireSystem<AudioSystem>(); }
};

TEST_F(CaptureWorld, EachFrameRecordsItsTimeOfTheMixAndTheWavReadsBackTheSame) {
  // Started before the tone and before any step, so the recording covers exactly the 30 steps
  // below.
  if (!audio().startCapture()) GTEST_SKIP() << "no loopback output";
  AudioSource& s = spawnWith<AudioSource>("Tone");
  s.loop = true;
  s.setClip(test::sineClip(0.5));
  s.play();
  step(30);
  const AudioCapture& c = *audio().capture();
  // One step is 1/60 s, which is 800 frames at 48 kHz, so 30 steps give 24000.
  EXPECT_EQ(c.frames(), 30 * 48000 / 60);
  const AudioCapture::Levels l = c.levels();
  EXPECT_GT(l.peak, 0.2f);
  EXPECT_LT(l.peak, 1.0f);
  EXPECT_EQ(l.clipped, 0);
  EXPECT_GT(l.rms, 0.1);
  EXPECT_NEAR(l.loudRms, l.quietRms, 0.05 * l.loudRms) << "a steady tone";

  const auto path = (std::filesystem::temp_directory_path() / "kb_capture_test.wav").string();
  std::string error;
  ASSERT_TRUE(c.writeWav(path, error)) << error;
  auto back = AudioClip::load(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->channels(), 2);
  EXPECT_EQ(back->sampleRate(), 48000);
  EXPECT_EQ(back->frameCount(), c.frames());
  // The stride is odd, so it visits both channels of the interleaved samples. The tolerance is
  // about two 16-bit steps.
  for (size_t i = 0; i < 2000; i += 7)
    EXPECT_NEAR(back->samples()[i] / 32767.0, c.samples()[i], 1.0 / 16000) << "sample " << i;
  std::filesystem::remove(path);
}

TEST(AudioCaptureLevels, OverdrivenSamplesCountAsClippedAndSilenceHasNoLevel) {
  AudioCapture c(1000);
  std::vector<float> frames(400, 0.0f);
  c.append(frames);
  EXPECT_EQ(c.levels().peak, 0.0f);
  EXPECT_EQ(c.levels().rms, 0.0);
  frames.assign(400, 0.25f);
  // 1.5 is beyond full scale and -1.0 exactly on it; both count as clipped, and the peak keeps the
  // unclamped 1.5.
  frames[10] = 1.5f;
  frames[11] = -1.0f;
  c.append(frames);
  const AudioCapture::Levels l = c.levels();
  EXPECT_EQ(l.clipped, 2);
  EXPECT_FLOAT_EQ(l.peak, 1.5f);
  EXPECT_EQ(l.quietRms, 0.0) << "the silent first half";
  // A constant 0.25 has an RMS of exactly 0.25, and the two loud samples lift it above that.
  EXPECT_GT(l.loudRms, 0.25);
  std::string error;
  EXPECT_FALSE(c.writeWav("/no/such/dir/x.wav", error));
  EXPECT_NE(error.find("/no/such/dir/x.wav"), std::string::npos) << error;
}

TEST(AudioCaptureWorld, OnlyTheLoopbackOutputRecords) {
  World silent(WorldConfig{1, true});
  AudioSystem& a = silent.requireSystem<AudioSystem>();
  EXPECT_FALSE(a.startCapture());
  // Callers have to test the pointer, as a refused start leaves no capture behind.
  EXPECT_EQ(a.capture(), nullptr);
}

}  // namespace
}  // namespace kb
