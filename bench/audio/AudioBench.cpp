// Audio costs: decoding, the per-frame engine update, and mixing (loopback) at a fixed voice count.
// Decode figures are reported as items (sample frames) per second; divide by the clip rate for
// "times real time".

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "TestClips.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Log.h"

namespace {

using namespace kb;

std::vector<uint8_t> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_DecodeOgg(benchmark::State& state) {
  const auto bytes = readFile(KB_SOURCE_DIR "/tests/platform/audio/data/tone_mono_22k.ogg");
  int64_t frames = 0;
  for (auto _ : state) {
    auto clip = AudioClip::fromMemory(bytes, "bench.ogg");
    if (!clip) {
      state.SkipWithError("clip did not decode");
      break;
    }
    frames += clip->frameCount();
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_DecodeOgg);

void BM_DecodeWav(benchmark::State& state) {
  // One second of 48 kHz stereo 16-bit.
  const auto bytes = test::makeWav({1, 2, 48000, 16, 48000});
  int64_t frames = 0;
  for (auto _ : state) {
    auto clip = AudioClip::fromMemory(bytes, "bench.wav");
    frames += clip ? clip->frameCount() : 0;
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_DecodeWav);

/// `voices` positioned looping voices moving every frame; one update per iteration.
void runUpdate(benchmark::State& state, AudioMode mode) {
  setLogEcho(false);
  AudioEngine engine{AudioEngineSettings{mode}};
  auto tone = test::sineClip(0.5);
  std::vector<VoiceHandle> voices;
  for (int i = 0; i < state.range(0); ++i) {
    VoiceSettings s;
    s.loop = true;
    s.spatialBlend = 1.0f;
    s.group = "SFX";
    VoiceHandle v = engine.createVoice(s);
    engine.setClip(v, tone);
    engine.play(v);
    voices.push_back(v);
  }
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (size_t i = 0; i < voices.size(); ++i)
      engine.setPosition(voices[i], Vec3(std::sin(t + float(i)) * 5, 0, 3));
    engine.setListener(Vec3(t, 1, -5), identityQuat());
    engine.update(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_UpdateSilent(benchmark::State& state) { runUpdate(state, AudioMode::Silent); }
void BM_UpdateLoopback(benchmark::State& state) { runUpdate(state, AudioMode::Loopback); }
BENCHMARK(BM_UpdateSilent)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(BM_UpdateLoopback)->Arg(8)->Arg(32)->Arg(64);

/// Mixing cost: one 1/60 s frame of 48 kHz stereo per iteration with N positioned voices.
void BM_MixFrame(benchmark::State& state) {
  AudioEngine engine{AudioEngineSettings{AudioMode::Loopback}};
  if (engine.backend() != AudioBackendKind::Loopback) {
    state.SkipWithError("no loopback");
    return;
  }
  auto tone = test::sineClip(0.5);
  for (int i = 0; i < state.range(0); ++i) {
    VoiceSettings s;
    s.loop = true;
    s.spatialBlend = 1.0f;
    const int row = i / 8;  // 8 voices a row
    s.position = Vec3(float(i % 8) - 4, 0, float(row) + 1);
    VoiceHandle v = engine.createVoice(s);
    engine.setClip(v, tone);
    engine.play(v);
  }
  std::vector<float> out(std::size_t{800} * 2);
  for (auto _ : state) {
    engine.renderLoopback(out, 800);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32)->Arg(64);

}  // namespace
