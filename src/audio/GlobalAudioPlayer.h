#pragma once
// GlobalAudioPlayer: what gameplay code calls to make a sound by name. It forwards to the current
// level's audio player (the most recently created one) and does nothing when there is none.

#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class AudioPlayer;

namespace kb {
class Transform;
}

class GlobalAudioPlayer {
 public:
  GlobalAudioPlayer() = delete;

  /// The current audio player; set by each audio player on creation, absent once it is destroyed.
  static kb::Ref<AudioPlayer> audioPlayer;

  /// Not positioned. The empty name plays nothing.
  static void PlaySFX(std::string_view sfxName);
  /// At a world position, under the audio player's topmost ancestor. The empty name plays nothing.
  static void PlaySFXAtPosition(std::string_view sfxName, kb::Vec3 position);
  /// At a world position under `parent`. The empty name plays nothing.
  static void PlaySFXAtPosition(std::string_view sfxName, kb::Vec3 position, kb::Transform* parent);
  /// Looping music on a new "Music" object.
  static void PlayMusic(std::string_view musicName);
};
