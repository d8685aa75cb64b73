/*
 * On its first frame, asks the global audio player for the named sound at the object's current
 * position; an empty name plays nothing.
 */
#include "audio/PlaySFXOnStart.h"

#include "audio/GlobalAudioPlayer.h"
#include "platform/core/Reflect.h"

KB_DEFINE_COMPONENT(PlaySFXOnStart, "PlaySFXOnStart")

void PlaySFXOnStart::describe(kb::TypeBuilder<PlaySFXOnStart>& t) { t.field("sfx", &PlaySFXOnStart::sfx); }

void PlaySFXOnStart::onFirstFrame() { GlobalAudioPlayer::PlaySFXAtPosition(sfx, transform().position()); }
