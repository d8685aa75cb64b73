#pragma once
// AudioCapture: keeps what the loopback output mixed during a run, to be listened to afterwards.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kb {

/// Interleaved stereo float frames, appended in order.
class AudioCapture {
 public:
  explicit AudioCapture(int sampleRate) : m_sampleRate(sampleRate) {}

  void append(std::span<const float> stereo) {
    m_samples.insert(m_samples.end(), stereo.begin(), stereo.end());
  }
  int sampleRate() const { return m_sampleRate; }
  int64_t frames() const { return int64_t(m_samples.size() / 2); }
  const std::vector<float>& samples() const { return m_samples; }

  /// Levels of the whole recording, full scale 1.0.
  struct Levels {
    float peak = 0.0f;
    double rms = 0.0;
    /// Samples at or beyond full scale (they clip when written as 16-bit).
    int64_t clipped = 0;
    /// RMS of the loudest and of the quietest tenth of 100 ms windows: the loud moments (blows over
    /// the music) against the bed under them.
    double loudRms = 0.0;
    double quietRms = 0.0;
  };
  Levels levels() const;

  /// Writes a 16-bit stereo PCM WAV; false with the reason in `error`.
  bool writeWav(const std::string& path, std::string& error) const;

 private:
  int m_sampleRate;
  std::vector<float> m_samples;
};

}  // namespace kb
