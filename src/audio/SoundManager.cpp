/*
 * Keeps one manager alive across scene loads and routes music to MusicSource and interface sounds
 * to VoiceSource. The first manager created claims the static instance; a later one marks itself a
 * duplicate and is destroyed. The first frame chooses between level music and menu music, applies
 * the stored volumes and starts the source if it is idle. After that, music changes only through
 * UpdateMusic_To_PlayMusic and PlaySoundMenu, which share playOnMusicSource, while the button
 * operations go through interfaceSound and its index check.
 */
#include "audio/SoundManager.h"

#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(SoundManager, "SoundManager")

kb::Ref<SoundManager> SoundManager::instance;

void SoundManager::describe(kb::TypeBuilder<SoundManager>& t) {
  t.field("AuSource", &SoundManager::AuSource)
      .field("mySounds", &SoundManager::mySounds)
      .field("MusicSource", &SoundManager::MusicSource)
      .field("menuClip", &SoundManager::menuClip);
  t.op("UpdateVolume", &SoundManager::UpdateVolume)
      .op("UpdateMusic_To_PlayMusic", &SoundManager::UpdateMusic_To_PlayMusic)
      .op("PlaySoundMenu", &SoundManager::PlaySoundMenu)
      .op("Onclick_Mute", &SoundManager::Onclick_Mute)
      .op("soundButtonStart", &SoundManager::soundButtonStart)
      .op("soundButton", &SoundManager::soundButton)
      .op("soundSquish", &SoundManager::soundSquish)
      .op("soundNotEnoughCoin", &SoundManager::soundNotEnoughCoin)
      .op("soundCharSelect", &SoundManager::soundCharSelect)
      .op("soundTab", &SoundManager::soundTab)
      .op("soundPurchase", &SoundManager::soundPurchase)
      .op("soundDoubleClick", &SoundManager::soundDoubleClick)
      .op("soundGunEmpty", &SoundManager::soundGunEmpty);
}

void SoundManager::onCreate() {
  VoiceSource = object().getComponent<kb::AudioSource>();
  // The duplicate still reaches its first frame before it is removed, so it is flagged as well as
  // destroyed; without the flag, onFirstFrame would start the music source that is stopped here.
  if (SoundManager* existing = instance.get(); existing && existing != this) {
    // The music goes on from the first manager; this copy (and its music source) goes.
    m_duplicate = true;
    if (kb::AudioSource* m = MusicSource.get()) m->stop();
    world().destroy(object());
    return;
  }
  instance = this;
  // The root is kept rather than this object alone, so a manager nested under a parent survives
  // together with its whole hierarchy, including a music source on a child.
  world().keepAcrossLoads(transform().root().object());
}

void SoundManager::onDestroy() {
  // A duplicate's destruction must not clear the link to the manager that stays.
  if (instance.get() == this) instance.reset();
}

void SoundManager::onFirstFrame() {
  if (m_duplicate) return;  // removed at the end of its first frame
  // A level is running when its game manager exists (found by name: the game manager needs the sound
  // manager, not the other way round).
  if (const kb::TypeInfo* gm = kb::TypeRegistry::find("GameManager"); gm && world().findComponent(*gm))
    UpdateMusic_To_PlayMusic();
  const int scene = world().sceneBuildIndex();
  if (scene == 0 || scene == 1) {
    // An unset menuClip is filled from the source so that PlaySoundMenu can bring the menu music
    // back after level music has replaced the source's clip. A set one goes the other way and
    // overrides the source.
    if (menuClip.empty()) {
      if (kb::AudioSource* m = MusicSource.get()) menuClip.path = m->clip;
    } else if (kb::AudioSource* m = MusicSource.get()) {
      m->clip = menuClip.path;
    }
  }
  UpdateVolume();
  if (kb::AudioSource* m = MusicSource.get(); m && m->isActiveAndEnabled() && !m->clip.empty()) {
    // Level music started above is already playing, and a second play() is avoided.
    if (!m->isPlaying()) m->play();
  }
}

void SoundManager::UpdateVolume() {
  if (kb::AudioSource* v = VoiceSource.get()) v->volume = GLOBAL_VALUE::Volume_Voice();
  if (kb::AudioSource* m = MusicSource.get()) m->volume = GLOBAL_VALUE::Volume_Music();
}

void SoundManager::SetMusicVolume(float value) {
  // The value is stored first because UpdateVolume reads it back from the store. Without an
  // instance it is still kept, and a manager created later applies it on its first frame.
  GLOBAL_VALUE::Volume_Music(value);
  if (SoundManager* sm = instance.get()) sm->UpdateVolume();
}

void SoundManager::SetVoiceVolume(float value) {
  GLOBAL_VALUE::Volume_Voice(value);
  if (SoundManager* sm = instance.get()) sm->UpdateVolume();
}

bool SoundManager::playOnMusicSource(const std::string& path, const char* what) {
  kb::AudioSource* m = MusicSource.get();
  if (!m) {
    kb::logError("AUDIO: [{}] SoundManager has no MusicSource; {} not played", object().path(), what);
    return false;
  }
  m->clip = path;
  if (m->isActiveAndEnabled()) m->play();  // a muted source keeps its clip for when it is unmuted
  // True means the clip is in place, not that it can be heard: a disabled source also ends here.
  return true;
}

void SoundManager::UpdateMusic_To_PlayMusic() {
  auto data = kb::Content::of(world()).loadData<LevelData>("LevelData");
  if (!data) return;  // logged by the loader
  const int level = GLOBAL_VALUE::currentLevel();
  const kb::AssetPath* music = data->levelMusic(level);
  // On either early return, MusicSource is left as it was, so whatever was playing goes on.
  if (!music) return;  // logged by the reader
  playOnMusicSource(music->path, "the level music");
}

void SoundManager::PlaySoundMenu() { playOnMusicSource(menuClip.path, "the menu music"); }

void SoundManager::sound(const kb::AssetPath& clip) {
  kb::AudioSource* v = VoiceSource.get();
  if (!v) {
    kb::logError("AUDIO: [{}] SoundManager has no AudioSource of its own; interface sound not played",
                 object().path());
    return;
  }
  if (clip.empty()) return;  // a missing file was reported when the content loaded
  v->playOneShot(clip.path);
}

void SoundManager::interfaceSound(int index, const char* operation) {
  // mySounds is authored data and may be shorter than the nine operations expect: with 8 entries,
  // soundGunEmpty (index 8) is logged and skipped instead of reading past the end.
  if (index < 0 || size_t(index) >= mySounds.size()) {
    kb::logError("AUDIO: [{}] SoundManager.mySounds has no entry {} for {}", object().path(), index,
                 operation);
    return;
  }
  sound(mySounds[size_t(index)]);
}

void SoundManager::Onclick_Mute(bool isMute) {
  // Muting goes by position in the hierarchy, not by MusicSource, so the music's object has to
  // remain the first child; another child placed before it would be looked at instead.
  kb::Transform* first = transform().child(0);
  kb::AudioSource* s = first ? first->object().getComponent<kb::AudioSource>() : nullptr;
  if (!s) {
    kb::logError("AUDIO: [{}] SoundManager has no child with an AudioSource to mute", object().path());
    return;
  }
  s->setEnabled(!isMute);
}
