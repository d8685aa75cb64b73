/*
 * Keeps the listener registered with the world's AudioSystem while enabled; disabling looks the
 * system up without creating one, so it tolerates a world that has none.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {

KB_DEFINE_COMPONENT(AudioListener, "AudioListener")

void AudioListener::describe(TypeBuilder<AudioListener>&) {}

void AudioListener::onEnable() { world().requireSystem<AudioSystem>().addListener(*this); }

void AudioListener::onDisable() {
  if (AudioSystem* s = world().system<AudioSystem>()) s->removeListener(*this);
}

}  // namespace kb
