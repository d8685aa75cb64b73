#include "audio/GlobalAudioPlayer.h"

#include <string>

#include "audio/AudioPlayer.h"
#include "platform/core/Log.h"

kb::Ref<AudioPlayer> GlobalAudioPlayer::audioPlayer;

namespace {

/// The current player; without one, one line says sounds are silent (again only after a player has
/// come and gone), so a scene that lacks its audio player is noticed rather than quietly mute.
AudioPlayer* current(std::string_view sfxName) {
  static bool warned = false;
  AudioPlayer* p = GlobalAudioPlayer::audioPlayer.get();
  if (p) {
    warned = false;
  } else if (!warned) {
    warned = true;
    kb::logWarning("AUDIO: no AudioPlayer in the scene; '{}' and later sounds are not played", sfxName);
  }
  return p;
}

}  // namespace

void GlobalAudioPlayer::PlaySFX(std::string_view sfxName) {
  if (sfxName.empty()) return;
  if (AudioPlayer* p = current(sfxName)) p->playSFX(std::string(sfxName));
}

void GlobalAudioPlayer::PlaySFXAtPosition(std::string_view sfxName, kb::Vec3 position) {
  if (sfxName.empty()) return;
  if (AudioPlayer* p = current(sfxName)) p->playSFXAtPosition(std::string(sfxName), position);
}

void GlobalAudioPlayer::PlaySFXAtPosition(std::string_view sfxName, kb::Vec3 position,
                                          kb::Transform* parent) {
  if (sfxName.empty()) return;
  if (AudioPlayer* p = current(sfxName)) p->playSFXAtPosition(std::string(sfxName), position, parent);
}

void GlobalAudioPlayer::PlayMusic(std::string_view musicName) {
  if (AudioPlayer* p = current(musicName)) p->playMusic(std::string(musicName));
}
