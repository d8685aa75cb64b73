/*
 * Drives one long-lived engine voice from the authored fields and keeps handles to the one-shots
 * it started. The voice is made in onCreate and freed in onDestroy; between onEnable and onDisable
 * the source is on the AudioSystem's list, which calls sync each frame. Both play and sync resolve
 * the clip path before pushing settings, so a changed path takes effect at whichever comes first.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {

KB_DEFINE_COMPONENT(AudioSource, "AudioSource")

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnEnable", &AudioSource::playOnEnable)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("outputGroup", &AudioSource::outputGroup);
  t.op("play", &AudioSource::play)
      .op("stop", &AudioSource::stop)
      .op("playOneShot", &AudioSource::playOneShotOp);
}

void AudioSource::onCreate() {
  m_system = &world().requireSystem<AudioSystem>();
  m_voice = m_system->engine().createVoice(voiceSettings());
}

void AudioSource::onEnable() {
  m_system->addSource(*this);
  refreshClip();
  // Testing m_clip here keeps a source without a clip from reaching the warning in play().
  if (playOnEnable && m_clip) play();
}

void AudioSource::onDisable() {
  stop();
  m_system->removeSource(*this);
}

void AudioSource::onDestroy() {
  AudioEngine& engine = m_system->engine();
  // One-shots run on voices pooled by the engine, so they are only stopped; the source's own voice
  // is destroyed below.
  for (VoiceHandle h : m_oneShots) engine.stop(h);
  m_oneShots.clear();
  engine.destroyVoice(m_voice);
  m_voice = {};
}

VoiceSettings AudioSource::voiceSettings() const {
  VoiceSettings s;
  s.volume = volume;
  s.pitch = pitch;
  s.loop = loop;
  s.spatialBlend = spatialBlend;
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  s.position = transform().position();
  s.group = outputGroup;
  return s;
}

void AudioSource::refreshClip() {
  // Paths are compared, not clips, so a path that failed to load counts as resolved and is not
  // requested again each frame. m_resolved tells "never resolved" apart from an empty path.
  if (m_resolved && m_resolvedPath == clip) return;
  m_resolved = true;
  m_resolvedPath = clip;
  m_clip = m_system->loadClip(clip);
  m_system->engine().setClip(m_voice, m_clip);
}

bool AudioSource::usable(const char* what) const {
  if (m_system && isActiveAndEnabled()) return true;
  logWarning("AUDIO: [{}] {} on an AudioSource that is not active and enabled, not played", object().path(),
             what);
  return false;
}

void AudioSource::play() {
  if (!usable("play()")) return;
  refreshClip();
  if (!m_clip) {
    logWarning("AUDIO: [{}] play() on an AudioSource with no clip{}, nothing played", object().path(),
               clip.empty() ? "" : " ('" + clip + "' did not load)");
    return;
  }
  AudioEngine& engine = m_system->engine();
  // Pushed before play so the sound starts with the current fields, not those of the last sync.
  engine.setSettings(m_voice, voiceSettings());
  engine.play(m_voice);
}

void AudioSource::stop() {
  if (!m_system) return;
  AudioEngine& engine = m_system->engine();
  engine.stop(m_voice);
  for (VoiceHandle h : m_oneShots) engine.stop(h);
  m_oneShots.clear();
}

bool AudioSource::isPlaying() const { return m_system && m_system->engine().isPlaying(m_voice); }

double AudioSource::time() const { return m_system ? m_system->engine().playbackTime(m_voice) : 0.0; }

void AudioSource::playOneShot(const std::string& clipPath, float volumeScale) {
  if (!usable("playOneShot()")) return;
  playOneShot(m_system->loadClip(clipPath), volumeScale);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!usable("playOneShot()") || !oneShot) return;
  VoiceSettings s = voiceSettings();
  // Each factor is clamped on its own: volume 2 with scale 0.5 gives 0.5, not 1.
  s.volume = std::clamp(volume, 0.0f, 1.0f) * std::clamp(volumeScale, 0.0f, 1.0f);
  AudioEngine& engine = m_system->engine();
  std::erase_if(m_oneShots, [&](VoiceHandle h) { return !engine.isAlive(h); });
  VoiceHandle h = engine.playOneShot(std::move(oneShot), s);
  if (h.isValid()) m_oneShots.push_back(h);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> newClip) {
  m_clip = std::move(newClip);
  m_resolved = true;
  // Marks the current path as resolved, so refreshClip leaves this clip in place until the path
  // changes.
  m_resolvedPath = clip;
  if (m_system) m_system->engine().setClip(m_voice, m_clip);
}

void AudioSource::sync() {
  refreshClip();
  AudioEngine& engine = m_system->engine();
  const VoiceSettings s = voiceSettings();
  engine.setSettings(m_voice, s);
  std::erase_if(m_oneShots, [&](VoiceHandle h) { return !engine.isAlive(h); });
  // Only the position follows the object; a one-shot keeps the volume, pitch and group it started
  // with.
  for (VoiceHandle h : m_oneShots) engine.setPosition(h, s.position);
}

}  // namespace kb
