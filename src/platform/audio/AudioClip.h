#pragma once
// AudioClip: immutable sound data (16-bit PCM, mono or stereo), decoded when first mixed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace kb {

/// A sound in memory. Shared and immutable once made; voices hold it by shared_ptr, so a clip lives as
/// long as anything plays or caches it. Made only through the factories below.
///
/// An Ogg Vorbis clip knows its layout and length from the stream's headers when it is made, and keeps
/// the compressed bytes until something asks for its samples: a level's music takes most of start-up to
/// decode, and the silent output (headless runs) only ever needs the length.
class AudioClip {
 public:
  /// Reads and decodes a WAV or Ogg Vorbis file (recognised by its first bytes, not its extension).
  /// A missing, unreadable or malformed file logs one "AUDIO:" line naming the file and returns null.
  /// Prefer AudioClipCache::get, which loads each path once.
  [[nodiscard]] static std::shared_ptr<const AudioClip> load(const std::string& path);

  /// Decodes WAV or Ogg Vorbis bytes; `name` is used in log lines and kept as the clip's name.
  /// Bad bytes log one line and return null.
  [[nodiscard]] static std::shared_ptr<const AudioClip> fromMemory(std::span<const uint8_t> bytes,
                                                                   std::string name);

  /// Wraps interleaved 16-bit samples (channels × frames). Returns null with one log line when the
  /// channel count is not 1 or 2, the rate is not positive, or there are no whole frames.
  [[nodiscard]] static std::shared_ptr<const AudioClip> fromSamples(std::vector<int16_t> samples,
                                                                    int channels, int sampleRate,
                                                                    std::string name);

  /// The path or name it was made from.
  const std::string& name() const { return m_name; }
  /// 1 (mono) or 2 (stereo). Only mono clips are positioned in 3D; stereo ones are mixed down
  /// to mono by the engine when played with a spatial blend above 0.
  int channels() const { return m_channels; }
  /// Frames per second.
  int sampleRate() const { return m_sampleRate; }
  /// Number of sample frames (one value per channel each).
  int64_t frameCount() const { return m_frames; }
  /// Length in seconds at pitch 1.
  double length() const { return double(frameCount()) / double(m_sampleRate); }
  /// Length in whole nanoseconds at pitch 1 (rounded), for integer game-time arithmetic.
  int64_t lengthNanoseconds() const;
  /// Interleaved samples (channels × frameCount values), decoded on the first call. A stream that turns
  /// out damaged past its headers logs one line and gives silence of the same length.
  std::span<const int16_t> samples() const;
  /// True once the samples are in memory (always for WAV and made clips; for Ogg after samples()).
  bool decoded() const;
  /// Unique per clip made in this process; never reused.
  uint64_t id() const { return m_id; }

 private:
  AudioClip() = default;
  void decode() const;

  std::string m_name;
  int m_channels = 1;
  int m_sampleRate = 1;
  int64_t m_frames = 0;
  uint64_t m_id = 0;
  // Decoded once, on demand; the encoded bytes are let go then. Guarded because a mixing backend may
  // ask from its own thread.
  mutable std::once_flag m_decodeOnce;
  mutable std::atomic<bool> m_decoded{false};
  mutable std::vector<uint8_t> m_encoded;
  mutable std::vector<int16_t> m_samples;
};

}  // namespace kb
