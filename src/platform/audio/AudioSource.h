#pragma once
// AudioSource: a behaviour that plays clips from its scene object's position.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/core/Behaviour.h"

namespace kb {

class AudioClip;
class AudioSystem;

/// Plays one clip (looping or not) and any number of one-shots at the object's world position.
/// Fields are authored in content and may be changed at any time; they reach the mixer at the end of
/// the frame (AudioSystem), and at once when play() or playOneShot() is called.
/// Operations by name: "play", "stop", "playOneShot" (text: a clip path, volume 1).
class AudioSource : public Behaviour {
  KB_COMPONENT(AudioSource, Behaviour)

 public:
  /// Clip path relative to the content folder ("sounds/Punch.ogg"); empty for none. Absolute paths are
  /// used as they are. A missing or bad file logs one line (once per path) and the source stays silent.
  std::string clip;
  float volume = 1.0f;  ///< 0..1
  float pitch = 1.0f;   ///< playback rate; also scales how long the clip plays
  bool loop = false;
  /// Plays the clip whenever the behaviour becomes enabled (a source without a clip does nothing).
  bool playOnEnable = true;
  float spatialBlend = 0.0f;   ///< 0 = 2D, 1 = positioned at the object (see VoiceSettings)
  float minDistance = 1.0f;    ///< metres of full volume
  float maxDistance = 500.0f;  ///< metres beyond which it gets no quieter
  /// Mixer group ("Music", "SFX", "Voice"...); empty routes to Master.
  std::string outputGroup;

  /// Plays the clip from its start. Logs one line when there is no clip or the source is not active
  /// and enabled.
  void play();
  /// Stops the clip and this source's one-shots.
  void stop();
  /// True while the clip (not a one-shot) plays.
  bool isPlaying() const;
  /// Seconds into the clip; 0 when stopped.
  double time() const;

  /// Plays `clipPath` once at volume × `volumeScale`, on top of whatever plays; it follows the object
  /// while it sounds. Logs one line when the source is not active and enabled.
  void playOneShot(const std::string& clipPath, float volumeScale = 1.0f);
  void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

  /// Sets the clip from code (the `clip` path is then ignored until it is changed). Stops playback.
  void setClip(std::shared_ptr<const AudioClip> clip);
  /// The clip in use; null when none (or its file failed to load).
  std::shared_ptr<const AudioClip> currentClip() const { return m_clip; }
  /// The engine voice behind the clip (absent before onCreate and after destruction).
  VoiceHandle voice() const { return m_voice; }
  /// Voices of this source's one-shots that may still sound (finished ones are dropped at the end of
  /// the frame; check with AudioEngine::isAlive).
  const std::vector<VoiceHandle>& oneShotVoices() const { return m_oneShots; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// End of frame (AudioSystem): applies the fields and the object's position to the voices.
  void sync();

 private:
  void playOneShotOp(std::string clipPath) { playOneShot(clipPath, 1.0f); }
  VoiceSettings voiceSettings() const;
  void refreshClip();
  bool usable(const char* what) const;

  AudioSystem* m_system = nullptr;  // lives as long as the world, past every component's destroy hooks
  VoiceHandle m_voice;
  std::shared_ptr<const AudioClip> m_clip;
  std::string m_resolvedPath;  // the `clip` value m_clip was made from
  bool m_resolved = false;
  std::vector<VoiceHandle> m_oneShots;
};

}  // namespace kb
