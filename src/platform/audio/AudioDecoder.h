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

/// Longest clip a decoder makes, in seconds; a few bytes of Vorbis can claim hours of audio.
inline constexpr int kMaxClipSeconds = 600;

/// Ogg Vorbis through libvorbisfile, after checking the Ogg page structure (complete pages with correct
/// checksums, last page marked end-of-stream) so that damaged or truncated files are refused rather
/// than half-played.
DecodedAudio decodeOgg(std::span<const uint8_t> bytes);

/// What an Ogg Vorbis stream's headers say, without decoding its audio: the same checks as decodeOgg's
/// pages, the first stream's headers and layout, the length limit. `frames` is the stream's own length:
/// each chained stream's last granule position, summed. (A later link with another layout, or damage
/// past the headers, shows only when decoding.)
struct OggLayout {
  bool ok = false;
  std::string error;
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = 0;
};
OggLayout probeOgg(std::span<const uint8_t> bytes);

/// The checksum of one whole Ogg page (CRC-32, polynomial 0x04c11db7, not reflected, initial value 0;
/// the page's own checksum field counts as zero).
uint32_t oggPageChecksum(std::span<const uint8_t> page);

}  // namespace kb::audio_detail
