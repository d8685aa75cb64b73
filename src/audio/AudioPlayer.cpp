/*
 * Finds catalogue items by name and plays them on the player's own source, on temporary positioned
 * objects, or as looping music on a fresh object. Creation publishes the player through
 * GlobalAudioPlayer and settles the mixing factors; destruction withdraws it. The play methods
 * walk the whole AudioList, so several items sharing a name can sound from one call, and they
 * compute the volume at the moment of playing. Positional plays also write their time back into
 * the item, which is how the minimum interval is kept.
 */
#include "audio/AudioPlayer.h"

#include "audio/GlobalAudioPlayer.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GameSettings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "world/TimeToLive.h"

KB_DEFINE_COMPONENT(AudioPlayer, "AudioPlayer")

void AudioPlayer::describe(kb::TypeBuilder<AudioPlayer>& t) {
  t.field("AudioList", &AudioPlayer::AudioList)
      .field("musicVolume", &AudioPlayer::musicVolume)
      .field("sfxVolume", &AudioPlayer::sfxVolume);
  t.op("playSFX", &AudioPlayer::playSFX).op("playMusic", &AudioPlayer::playMusic);
}

void AudioPlayer::onCreate() {
  GlobalAudioPlayer::audioPlayer = this;
  // The XOR gives this generator a different seed from the world's own, yet the same world seed
  // still yields the same variant choices.
  m_random.setSeed(world().random().seed() ^ 0x5eed'a0d10ULL);
  m_source = object().getComponent<kb::AudioSource>();
  if (!m_source) {
    // Every sound of the level would be lost; a plain source keeps them audible.
    kb::logWarning("AUDIO: [{}] AudioPlayer without an AudioSource on its object; one is added",
                   object().path());
    kb::AudioSource* s = object().addComponent<kb::AudioSource>();
    s->playOnEnable = false;
    m_source = s;
  }
  // Both branches overwrite the factors, so values authored on the component do not survive
  // creation.
  if (auto settings = kb::Content::of(world()).loadData<GameSettings>("GameSettings")) {
    musicVolume = settings->MusicVolume;
    sfxVolume = settings->SFXVolume;
  } else {
    musicVolume = 1.0f;
    sfxVolume = 1.0f;
  }
}

void AudioPlayer::onFirstFrame() {
  if (kb::AudioSource* s = m_source.get()) s->volume = GLOBAL_VALUE::Volume_Voice();
}

void AudioPlayer::onDestroy() {
  // Only the registered player clears the link: if a new level's player was created before this
  // one goes, the new one stays registered.
  if (GlobalAudioPlayer::audioPlayer.get() == this) GlobalAudioPlayer::audioPlayer.reset();
}

// The index must be below clip.size(); callers run hasClips first, as nothing is checked here.
std::shared_ptr<const kb::AudioClip> AudioPlayer::loadClip(const AudioItem& item, size_t index) {
  const std::string& path = item.clip[index].path;
  if (path.empty()) return nullptr;  // a missing file: the content loader has said so
  return world().requireSystem<kb::AudioSystem>().loadClip(path);
}

bool AudioPlayer::hasClips(const AudioItem& item) const {
  if (!item.clip.empty()) return true;
  kb::logError("AUDIO: [{}] sound '{}' has no clips, nothing played", object().path(), item.name);
  return false;
}

std::shared_ptr<const kb::AudioClip> AudioPlayer::pickClip(const AudioItem& item) {
  // The upper bound has to be exclusive: with 3 clips the index may be 0, 1 or 2. An empty list
  // must be ruled out before this call.
  const int index = m_random.range(0, int(item.clip.size()));
  return loadClip(item, size_t(index));
}

void AudioPlayer::logNoSfx(std::string_view name) const {
  kb::logWarning("no sfx found with name: {}", name);
}

void AudioPlayer::playSFX(const std::string& name) {
  kb::AudioSource* s = m_source.get();
  bool found = false;
  for (const AudioItem& item : AudioList) {
    if (item.name != name) continue;
    found = true;
    // An item without clips ends the call, so later items of the same name are not tried either.
    if (!hasClips(item)) return;
    auto clip = pickClip(item);
    if (!s) continue;
    // The volume is set before the sound starts, so that it plays at its own item's volume rather
    // than at the one the previous sound left on the source.
    s->volume = item.volume * sfxVolume * GLOBAL_VALUE::Volume_Voice();
    s->loop = item.loop;
    if (clip) s->playOneShot(clip);
  }
  if (!found) logNoSfx(name);
}

void AudioPlayer::playSFXAtPosition(const std::string& name, kb::Vec3 worldPosition) {
  playSFXAtPosition(name, worldPosition, &transform().root());
}

void AudioPlayer::playSFXAtPosition(const std::string& name, kb::Vec3 worldPosition, kb::Transform* parent) {
  const float now = float(world().clock().gameTime());
  bool found = false;
  for (AudioItem& item : AudioList) {
    if (item.name != name) continue;
    found = true;
    // Example: with an interval of 0.5 and a last play at 10.0, a call at 10.3 returns and one at
    // 10.6 plays. The playedOnce test matters because lastTimePlayed starts at 0, which would
    // otherwise block calls in the first half second.
    if (item.playedOnce && now - item.lastTimePlayed < item.MinTimeBetweenCall) return;
    if (!hasClips(item)) return;
    // The time is noted before the clip is loaded, so a file that fails to load also starts the
    // interval.
    item.lastTimePlayed = now;
    item.playedOnce = true;
    auto clip = pickClip(item);
    if (!clip) continue;  // a file that did not load: nothing to hear, nothing left behind

    kb::SceneObject& o = world().createObject(name, parent);
    o.transform().setPosition(worldPosition);
    auto* s = o.addComponent<kb::AudioSource>();
    // Nothing may start by itself here; play() comes last, once position, volume, loop flag and
    // clip are set.
    s->playOnEnable = false;
    s->spatialBlend = 1.0f;
    s->minDistance = 4.0f;
    s->volume = item.volume * sfxVolume * GLOBAL_VALUE::Volume_Voice();
    s->loop = item.loop;
    if (kb::AudioSource* own = m_source.get()) s->outputGroup = own->outputGroup;
    s->setClip(clip);
    s->play();
    // Looping sounds get no TimeToLive, since the clip's length says nothing about when they
    // should stop; their object stays until something else removes it.
    if (!item.loop) o.addComponent<TimeToLive>()->LifeTime = float(clip->length());
  }
  if (!found) logNoSfx(name);
}

void AudioPlayer::playMusic(const std::string& name) {
  kb::SceneObject& o = world().createObject("Music");
  auto* s = o.addComponent<kb::AudioSource>();
  s->playOnEnable = false;
  s->outputGroup = "Music";
  // Matches share the one source made above, so with duplicates a later item replaces the clip and
  // volume of an earlier one.
  for (const AudioItem& item : AudioList) {
    if (item.name != name) continue;
    if (!hasClips(item)) return;
    s->setClip(loadClip(item, 0));
    s->loop = true;
    s->volume = item.volume * musicVolume * GLOBAL_VALUE::Volume_Music();
    if (s->currentClip()) s->play();
  }
}
