/*
 * Registers the five authored fields of a catalogue entry for reflection; lastTimePlayed and
 * playedOnce are left out, being run-time state.
 */
#include "audio/AudioItem.h"

#include "platform/core/Reflect.h"

KB_DEFINE_RECORD(AudioItem, "AudioItem")
void AudioItem::describe(kb::TypeBuilder<AudioItem>& t) {
  t.field("name", &AudioItem::name)
      .field("volume", &AudioItem::volume)
      .field("MinTimeBetweenCall", &AudioItem::MinTimeBetweenCall)
      .field("loop", &AudioItem::loop)
      .field("clip", &AudioItem::clip);
}
