#pragma once
// Decoders from file bytes to 16-bit PCM. Internal to platform/audio; AudioClip is the public face.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kb::audio_detail {

/// Interleaved 16-bit PCM, or an error text when `ok` is false.
struct DecodedAudio {
  bool ok = false;
  std::string error;  ///< Why decoding failed (one short phrase, no file name).
  int channels = 0;
  int sampleRate = 0;
  std::vector<int16_t> samples;  ///< channels × frames values.
};

/// Largest channel count a clip may have (OpenAL buffers are mono or stereo).
inline constexpr int kMaxClipChannels = 2;

/// RIFF/WAVE: PCM 8/16/24/32-bit and IEEE float 32/64-bit (also in WAVE_FORMAT_EXTENSIBLE), 1–2 channels.
/// Every size field is checked against the bytes present; anything inconsistent is refused.
DecodedAudio decodeWav(std::span<const uint8_t> bytes);

/// Ogg Vorbis through stb_vorbis, after checking the Ogg page structure (complete pages, last page
/// marked end-of-stream) so that truncated files are refused rather than half-played.
DecodedAudio decodeOgg(std::span<const uint8_t> bytes);

}  // namespace kb::audio_detail
