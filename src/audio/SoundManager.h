#pragma once
// SoundManager: the one scene-surviving owner of the music and the interface sounds.

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldTypes.h"
#include "platform/core/Ref.h"

namespace kb {
class AudioSource;
}

/// Plays the menu music in the start-up scene and the menu, the current level's music in a level
/// (`UpdateMusic_To_PlayMusic`), the nine interface sounds on request, and applies the stored music
/// and voice volumes. A later duplicate removes its own object on creation.
class SoundManager : public kb::Behaviour {
  KB_COMPONENT(SoundManager, kb::Behaviour)

 public:
  /// The single instance; absent until one is created.
  static kb::Ref<SoundManager> instance;
  /// Number of interface sounds `mySounds` holds, by the index of their operation.
  static constexpr int kInterfaceSounds = 9;

  /// Scene data; nothing plays on it.
  kb::Ref<kb::AudioSource> AuSource;
  /// The interface sounds by index: 0 soundButtonStart, 1 soundButton, 2 soundSquish,
  /// 3 soundNotEnoughCoin, 4 soundCharSelect, 5 soundTab, 6 soundPurchase, 7 soundDoubleClick,
  /// 8 soundGunEmpty.
  std::vector<kb::AssetPath> mySounds;
  /// The music source (normally on the manager's first child).
  kb::Ref<kb::AudioSource> MusicSource;
  /// The source of the manager's own object, taken on creation; the interface sounds play on it.
  kb::Ref<kb::AudioSource> VoiceSource;
  /// The menu music; when unset, taken from MusicSource's clip in the start-up scene or the menu.
  kb::AssetPath menuClip;

  /// VoiceSource ← stored voice volume; MusicSource ← stored music volume.
  void UpdateVolume();
  /// Stores the music volume (0..1) and applies it to the instance, if there is one. Every volume
  /// slider (the pause panel, the settings screen) goes through these two.
  static void SetMusicVolume(float value);
  /// Stores the voice volume (the interface sounds and the level's effects) and applies it.
  static void SetVoiceVolume(float value);
  /// Puts the current level's music (LevelData) on MusicSource and starts it.
  void UpdateMusic_To_PlayMusic();
  /// Puts menuClip on MusicSource and starts it.
  void PlaySoundMenu();
  /// Plays `clip` once on the manager's own source.
  void sound(const kb::AssetPath& clip);
  /// Disables (isMute) or enables the audio source of the manager's first child.
  void Onclick_Mute(bool isMute);

  void soundButtonStart() { interfaceSound(0, "soundButtonStart"); }
  void soundButton() { interfaceSound(1, "soundButton"); }
  void soundSquish() { interfaceSound(2, "soundSquish"); }
  void soundNotEnoughCoin() { interfaceSound(3, "soundNotEnoughCoin"); }
  void soundCharSelect() { interfaceSound(4, "soundCharSelect"); }
  void soundTab() { interfaceSound(5, "soundTab"); }
  void soundPurchase() { interfaceSound(6, "soundPurchase"); }
  void soundDoubleClick() { interfaceSound(7, "soundDoubleClick"); }
  void soundGunEmpty() { interfaceSound(8, "soundGunEmpty"); }

  void onCreate() override;
  void onFirstFrame() override;
  void onDestroy() override;

 private:
  void interfaceSound(int index, const char* operation);
  /// Puts the clip at `path` on MusicSource and starts it; false (logged) without a MusicSource.
  bool playOnMusicSource(const std::string& path, const char* what);

  bool m_duplicate = false;
};
