#pragma once
// AudioBackend: what the engine asks of a sound output. Internal to platform/audio.
// Sources are addressed by the engine's voice slot index; the backend keeps its own per-slot state.

#include <memory>
#include <span>

#include "platform/audio/AudioEngine.h"
#include "platform/core/Math.h"

namespace kb::audio_detail {

/// One source's mix parameters, already resolved by the engine.
struct SourceParams {
  float gain = 1.0f;  ///< volume × group × master.
  float pitch = 1.0f;
  bool loop = false;
  /// Heard position in listener space (x right, y up, z ahead), metres, spatial blend applied.
  Vec3 relativePosition{0.0f};
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  bool operator==(const SourceParams&) const = default;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual AudioBackendKind kind() const = 0;
  virtual int sampleRate() const = 0;
  /// Makes the source for `slot`; false when the output has run out of sources.
  virtual bool createSource(int slot) = 0;
  virtual void destroySource(int slot) = 0;
  /// Attaches `clip` (null detaches). `mono` asks for a mono mix-down of a stereo clip, for 3D use.
  /// The source is stopped when this is called.
  virtual void setClip(int slot, const std::shared_ptr<const AudioClip>& clip, bool mono) = 0;
  virtual void setParams(int slot, const SourceParams& params) = 0;
  virtual void play(int slot) = 0;
  virtual void stop(int slot) = 0;
  virtual bool isPlaying(int slot) const = 0;
  virtual double playbackTime(int slot) const = 0;
  /// Game time passing (only the silent backend keeps its own clock).
  virtual void advance(double dt) = 0;
  virtual bool render(std::span<float> out, int frames) = 0;
  /// Lets go of buffers whose clips nothing else uses.
  virtual void collectGarbage() {}
};

std::unique_ptr<AudioBackend> makeSilentBackend();
/// Null when OpenAL cannot give the requested output (the reason is logged).
std::unique_ptr<AudioBackend> makeOpenAlBackend(AudioMode mode, int loopbackSampleRate);

}  // namespace kb::audio_detail
