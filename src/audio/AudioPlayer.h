#pragma once
// AudioPlayer: the level's catalogue of named sounds. Gameplay code reaches it through
// GlobalAudioPlayer, never directly.

#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioItem.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"

namespace kb {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace kb

/// Short sounds play on the player's own audio source; positional ones on temporary objects that
/// remove themselves when the clip ends; music on a new object named "Music".
/// Volumes: item volume × `sfxVolume` (or `musicVolume`) × the stored voice (or music) volume.
class AudioPlayer : public kb::Behaviour {
  KB_COMPONENT(AudioPlayer, kb::Behaviour)

 public:
  /// The catalogue.
  std::vector<AudioItem> AudioList;
  /// Mixing factors, replaced on creation from the data asset "GameSettings" (1 when it is missing).
  float musicVolume = 1.0f;
  float sfxVolume = 1.0f;

  /// The audio source of the player's own object, taken on creation.
  kb::AudioSource* source() const { return m_source.get(); }

  /// Every item named `name` plays one of its clips once on the player's own source; the source keeps
  /// the volume and loop flag of the last match. No match: "no sfx found with name: " + name.
  void playSFX(const std::string& name);
  /// As below, under the topmost ancestor of the player's object.
  void playSFXAtPosition(const std::string& name, kb::Vec3 worldPosition);
  /// Every item named `name` plays one of its clips on a new object named after the sound, under
  /// `parent` (nullptr: a root object) at `worldPosition`: fully positional, minimum distance 4. A
  /// non-looping one removes itself after the clip's length. An item played less than its
  /// MinTimeBetweenCall ago ends the whole call silently.
  void playSFXAtPosition(const std::string& name, kb::Vec3 worldPosition, kb::Transform* parent);
  /// A new object "Music" looping the first clip of every item named `name`; no match stays silent.
  void playMusic(const std::string& name);

  void onCreate() override;
  void onFirstFrame() override;
  void onDestroy() override;

 private:
  /// False, with one error line, for an item without clips (an authoring error: the call stops).
  bool hasClips(const AudioItem& item) const;
  /// A variant at random; null when its file did not load (logged once by the clip cache).
  std::shared_ptr<const kb::AudioClip> pickClip(const AudioItem& item);
  std::shared_ptr<const kb::AudioClip> loadClip(const AudioItem& item, size_t index);
  void logNoSfx(std::string_view name) const;

  kb::Ref<kb::AudioSource> m_source;
  /// Variant choices draw from their own sequence (seeded from the world's seed), so that sounds never
  /// change the draws of the fight itself.
  kb::Random m_random;
};
