/*
 * Sets up audio tests that need no sound device: the constructor swaps in a memory-only settings
 * store and loopback output and makes a scratch folder, and the destructor undoes all of it. Tests
 * write sine clips with toneFile, wrap them with item and hand them to makePlayer. listen then
 * advances the world and the audio output together and measures what came out.
 */
#include "AudioFixture.h"

#include <cmath>
#include <fstream>

#include "audio/AudioPlayer.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/SettingsStore.h"

namespace kb::test {
namespace {

// WAV numbers are little-endian whatever the machine: 0x1234 is written as 34 12.
void putU16(std::ofstream& o, uint16_t v) { o.put(char(v & 0xFF)).put(char(v >> 8)); }
void putU32(std::ofstream& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.put(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

AudioFixture::AudioFixture() : m_previousStore(SettingsStore::setShared(SettingsStore::createInMemory())) {
  AudioSystem::overrideEngineSettings(AudioEngineSettings{AudioMode::Loopback, 48000});
  // The test's name keeps the folders of different tests apart. It comes from the running test, so
  // the fixture can't be built outside one.
  scratch = std::filesystem::temp_directory_path() /
            ("kb_audio_game_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::filesystem::create_directories(scratch);
}

AudioFixture::~AudioFixture() {
  // The world belongs to the base class and would otherwise outlive this body. It has to go while
  // its settings store and clip files still exist.
  world.reset();
  AudioSystem::overrideEngineSettings(std::nullopt);
  SettingsStore::setShared(std::move(m_previousStore));
  // With an error code, remove_all reports a failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

AudioEngine& AudioFixture::engine() { return w().requireSystem<AudioSystem>().engine(); }

bool AudioFixture::loopback() { return engine().backend() == AudioBackendKind::Loopback; }

void AudioFixture::addListener() { spawn("Listener").addComponent<AudioListener>(); }

std::string AudioFixture::toneFile(const std::string& name, double seconds, double amplitude, double hz) {
  const auto path = scratch / (name + ".wav");
  const int rate = 48000;
  const auto frames = uint32_t(std::lround(seconds * rate));
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  // Counts everything after the first 8 bytes: 36 of header plus 2 per sample. A clip of 0.25 s
  // has 12000 samples, so this is 24036.
  putU32(o, 36 + frames * 2);
  o.write("WAVEfmt ", 8);
  putU32(o, 16);
  putU16(o, 1);
  putU16(o, 1);
  putU32(o, rate);
  putU32(o, rate * 2);
  putU16(o, 2);
  putU16(o, 16);
  o.write("data", 4);
  putU32(o, frames * 2);
  // An amplitude of 0.5 peaks near 16384. Above 1.0 the value would no longer fit 16 bits.
  for (uint32_t f = 0; f < frames; ++f)
    putU16(o, uint16_t(int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * f / rate)))));
  return path.string();
}

AudioItem AudioFixture::item(std::string name, std::vector<std::string> files, float volume) {
  AudioItem i;
  i.name = std::move(name);
  i.volume = volume;
  for (auto& f : files) i.clip.push_back(AssetPath{std::move(f)});
  return i;
}

AudioPlayer& AudioFixture::makePlayer(std::vector<AudioItem> items) {
  SceneObject& o = spawn("AudioPlayer");
  auto* s = o.addComponent<AudioSource>();
  // The source should sound only when the player asks it to.
  s->playOnEnable = false;
  s->outputGroup = "SFX";
  auto* p = o.addComponent<AudioPlayer>();
  p->AudioList = std::move(items);
  return *p;
}

AudioFixture::Levels AudioFixture::listen(double seconds) {
  constexpr int kBlock = 200;  // 1/240 s: loopback spreads a gain change over one render call
  const int blocks = int(std::lround(seconds * 48000 / kBlock));
  std::vector<float> out(size_t(kBlock) * 2);
  Levels l;
  double sumL = 0, sumR = 0;
  for (int b = 0; b < blocks; ++b) {
    // Four blocks of 200 samples are 800, which is 1/60 s at 48 kHz. The world steps first, so
    // each frame's changes are heard in its own blocks.
    if (b % 4 == 0) step();
    engine().renderLoopback(out, kBlock);
    for (int f = 0; f < kBlock; ++f) {
      const double a = out[size_t(f) * 2], c = out[size_t(f) * 2 + 1];
      sumL += a * a;
      sumR += c * c;
      l.peak = std::max({l.peak, std::abs(a), std::abs(c)});
    }
  }
  const double n = double(blocks) * kBlock;
  // A time too short for a single block leaves the levels at 0 and avoids dividing by 0.
  if (n > 0) {
    l.left = std::sqrt(sumL / n);
    l.right = std::sqrt(sumR / n);
  }
  return l;
}

}  // namespace kb::test
