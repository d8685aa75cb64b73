// The silent backend: no output, but each source keeps a playing clock that game time advances.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

namespace kb::audio_detail {
namespace {

// Tracks one clock per slot without reading any samples. setClip stores only a length, play starts
// the cursor at zero, and advance moves it until the clip ends or wraps. A source can only be
// playing while its length is above zero: setClip clears the flag and play sets it only for a
// positive length. The modulo in advance depends on this.
class SilentBackend final : public AudioBackend {
 public:
  AudioBackendKind kind() const override { return AudioBackendKind::Silent; }
  int sampleRate() const override { return 48000; }
  bool createSource(int slot) override {
    m_sources[slot] = Source{};
    return true;
  }
  void destroySource(int slot) override { m_sources.erase(slot); }
  void setClip(int slot, const std::shared_ptr<const AudioClip>& clip, bool) override {
    Source& s = m_sources[slot];
    s.playing = false;
    s.cursorNs = 0;
    s.lengthNs = clip ? clip->lengthNanoseconds() : 0;
  }
  void setParams(int slot, const SourceParams& p) override {
    Source& s = m_sources[slot];
    s.pitch = p.pitch;
    s.loop = p.loop;
  }
  void play(int slot) override {
    Source& s = m_sources[slot];
    s.cursorNs = 0;
    s.playing = s.lengthNs > 0;
  }
  void stop(int slot) override {
    Source& s = m_sources[slot];
    s.playing = false;
    s.cursorNs = 0;
  }
  bool isPlaying(int slot) const override {
    auto it = m_sources.find(slot);
    return it != m_sources.end() && it->second.playing;
  }
  // Looks the slot up with find, so a query never inserts a source. A stopped source and an
  // unknown slot both read 0.0.
  double playbackTime(int slot) const override {
    auto it = m_sources.find(slot);
    return it != m_sources.end() && it->second.playing ? double(it->second.cursorNs) * 1e-9 : 0.0;
  }
  void advance(double dt) override {
    // Integer nanoseconds with 1 µs slack, so sixty 1/60 s frames end a 1 s clip on the sixtieth frame
    // at any pitch, not one frame late through rounding.
    constexpr int64_t kSlackNs = 1000;
    const double dtNs = dt * 1e9;
    for (auto& [slot, s] : m_sources) {
      if (!s.playing) continue;
      s.cursorNs += int64_t(std::llround(dtNs * double(s.pitch)));
      if (s.cursorNs + kSlackNs < s.lengthNs) continue;
      if (s.loop) {
        // The slack can wrap a clip up to 1 µs early, which makes the difference negative, so max
        // lifts it to 0. The modulo covers a step longer than the clip: a cursor of 2,300,000,000
        // on a 1,000,000,000 ns clip continues at 300,000,000.
        s.cursorNs = std::max<int64_t>(0, s.cursorNs - s.lengthNs) % s.lengthNs;
      } else {
        s.playing = false;
        s.cursorNs = 0;
      }
    }
  }
  bool render(std::span<float>, int) override { return false; }

 private:
  struct Source {
    bool playing = false;
    bool loop = false;
    float pitch = 1.0f;
    int64_t cursorNs = 0;
    int64_t lengthNs = 0;
  };
  std::unordered_map<int, Source> m_sources;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace kb::audio_detail
