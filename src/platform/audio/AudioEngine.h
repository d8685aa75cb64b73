#pragma once
// AudioEngine: the audio device, its voices (sources), the listener and the mixer.
//
// One thread, like the frame loop. The engine never fails to exist: without a device it falls back to
// OpenAL Soft's null output, and without that to a silent backend whose voices still play out their
// clips as game time passes (so code waiting for a sound's end behaves the same everywhere).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Math.h"

namespace kb {

class AudioClip;

/// How the engine was asked to produce sound.
enum class AudioMode {
  Auto,      ///< The default output device; OpenAL Soft's null output if there is no sound card;
             ///< silent if neither opens.
  Loopback,  ///< Rendered on demand into memory by renderLoopback (tests); silent if unsupported.
  Silent,    ///< No OpenAL at all (headless runs). Voices advance with update(dt).
};

/// What the engine actually runs on.
enum class AudioBackendKind {
  Device,      ///< A real output device, real time.
  NullDevice,  ///< OpenAL Soft's "null" output: mixed in real time, heard nowhere.
  Loopback,    ///< Mixed only when renderLoopback is called; time advances by the frames rendered.
  Silent,      ///< Nothing mixed; playback time advances by update(dt).
};

const char* toString(AudioBackendKind kind);

struct AudioEngineSettings {
  AudioMode mode = AudioMode::Auto;
  /// Output rate of the loopback mode, frames per second.
  int loopbackSampleRate = 48000;
  /// Voices from playOneShot share this many pooled voices; the oldest is cut when all are busy.
  int oneShotVoices = 16;
};

/// A voice. Reads as absent (isAlive false) once the voice is destroyed or, for a one-shot, once it has
/// finished and its pooled voice was handed to another sound. Default-made handles are absent.
struct VoiceHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  ///< 0 never names a voice.
  bool isValid() const { return generation != 0; }
  bool operator==(const VoiceHandle&) const = default;
};

/// Everything about a voice except its clip.
struct VoiceSettings {
  float volume = 1.0f;  ///< 0..1 (clamped).
  float pitch = 1.0f;   ///< Playback rate, 0.01..10 (clamped); also scales playing time.
  bool loop = false;
  /// 0 = 2D (heard at the listener, no panning or distance), 1 = fully positioned; in between the
  /// heard position moves from the listener toward `position`.
  float spatialBlend = 0.0f;
  /// Distance in metres up to which the sound plays at full volume; beyond it the gain falls as
  /// minDistance / distance (inverse distance).
  float minDistance = 1.0f;
  /// Distance in metres beyond which the sound gets no quieter.
  float maxDistance = 500.0f;
  Vec3 position{0.0f};  ///< World position, metres.
  /// Mixer group; empty means Master only. Unknown names log once and route to Master.
  std::string group;
};

class AudioEngine {
 public:
  explicit AudioEngine(const AudioEngineSettings& settings = {});
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  AudioBackendKind backend() const;
  /// Output rate in frames per second (the loopback rate, the device's rate, or 48000 when silent).
  int sampleRate() const;

  // -- voices ------------------------------------------------------------------------------------------
  /// Voices in all, one-shots included (OpenAL Soft mixes up to 256 sources per device).
  static constexpr int kMaxVoices = 128;

  /// A voice owned by the caller until destroyVoice. Null handle (with one log line) when all kMaxVoices
  /// are in use.
  [[nodiscard]] VoiceHandle createVoice(const VoiceSettings& settings = {});
  /// Stops and frees the voice; the handle (and copies) read as absent afterwards. Absent handles are
  /// ignored.
  void destroyVoice(VoiceHandle voice);
  bool isAlive(VoiceHandle voice) const;

  /// Sets the clip (null clears it). A playing voice stops first.
  void setClip(VoiceHandle voice, std::shared_ptr<const AudioClip> clip);
  std::shared_ptr<const AudioClip> clip(VoiceHandle voice) const;
  /// Setting changes (here, setPosition, setVolume, the listener and group volumes) reach the output at
  /// the next update() or play() of the voice.
  void setSettings(VoiceHandle voice, const VoiceSettings& settings);
  /// The voice's settings; defaults for an absent handle.
  VoiceSettings settings(VoiceHandle voice) const;
  void setPosition(VoiceHandle voice, Vec3 position);
  void setVolume(VoiceHandle voice, float volume);

  /// Plays the clip from its start (restarting if playing). A voice with no clip logs one line and stays
  /// stopped.
  void play(VoiceHandle voice);
  void stop(VoiceHandle voice);
  /// True from play until stop or, when not looping, until the clip has played out.
  bool isPlaying(VoiceHandle voice) const;
  /// Seconds into the clip (wraps when looping); 0 when stopped or absent.
  double playbackTime(VoiceHandle voice) const;

  /// Fire and forget: plays `clip` once on a pooled voice with `settings` (loop is ignored). The handle may
  /// be kept to stop it early; it reads as absent once the sound has ended and the voice is reused.
  /// A null clip returns an absent handle (no log: the caller's clip was already logged when it failed).
  VoiceHandle playOneShot(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings = {});

  // -- listener ----------------------------------------------------------------------------------------
  /// Where the sound is heard from. Rotation maps the listener's local axes to the world: +z is where it
  /// faces, +y up, +x to its right.
  void setListener(Vec3 position, Quat rotation);
  Vec3 listenerPosition() const;
  Quat listenerRotation() const;

  // -- mixer -------------------------------------------------------------------------------------------
  /// Group volumes; changes reach playing voices at the next update().
  AudioMixer& mixer();
  const AudioMixer& mixer() const;
  /// Convenience for mixer().setVolume(group, volume).
  void setGroupVolume(std::string_view group, float volume);

  // -- time --------------------------------------------------------------------------------------------
  /// Once per frame (late in the frame, after positions are final): pushes positions and gains relative
  /// to the listener, frees finished one-shots and, for the silent backend, advances playback by `dt`
  /// seconds of game time. Negative or NaN dt counts as 0.
  void update(double dt);

  /// Loopback only: mixes `frames` frames of interleaved stereo float into `out` (at least 2 × frames
  /// values). Returns false (and writes nothing) on another backend or when `out` is too small.
  bool renderLoopback(std::span<float> out, int frames);

  /// Number of voices alive (owned and one-shot).
  int voiceCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace kb
