/*
 * Keeps a table of voices and drives an audio backend from it, one backend source per table slot.
 * Callers hold handles of index and generation; each call looks its handle up first, and a stale
 * one does nothing or yields a default. Setters only store cleaned values, and update() or play()
 * later works out the source parameters from voice, listener and mixer, sending them on when they
 * differ from the last ones sent. One-shots share the table with lasting voices, but are released
 * by update() once they finish or cut short when a new one needs room. update() is therefore
 * needed every frame.
 */
#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace kb {
namespace {

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Non-finite values are replaced before clamping, because std::clamp lets NaN through. minDistance
// is settled first since maxDistance is bounded by it: a minimum of 10 with a maximum of 5 ends as
// 10 and 10.
VoiceSettings sanitised(VoiceSettings s) {
  s.volume = std::clamp(finiteOr(s.volume, 0.0f), 0.0f, 1.0f);
  s.pitch = std::clamp(finiteOr(s.pitch, 1.0f), 0.01f, 10.0f);
  s.spatialBlend = std::clamp(finiteOr(s.spatialBlend, 0.0f), 0.0f, 1.0f);
  s.minDistance = std::max(finiteOr(s.minDistance, 1.0f), 0.001f);
  s.maxDistance = std::max(finiteOr(s.maxDistance, 500.0f), s.minDistance);
  if (!std::isfinite(s.position.x) || !std::isfinite(s.position.y) || !std::isfinite(s.position.z)) {
    s.position = Vec3(0.0f);
  }
  return s;
}

}  // namespace

const char* toString(AudioBackendKind kind) {
  switch (kind) {
    case AudioBackendKind::Device:
      return "device";
    case AudioBackendKind::NullDevice:
      return "null device";
    case AudioBackendKind::Loopback:
      return "loopback";
    case AudioBackendKind::Silent:
      return "silent";
  }
  return "?";
}

struct AudioEngine::Impl {
  // One slot of the table; its index is also the backend's source number, so slots are never
  // erased or moved to another index. A dead slot keeps its source (hasSource stays true) for the
  // next voice that claims it.
  struct Voice {
    uint32_t generation = 1;
    bool alive = false;
    bool oneShot = false;
    bool hasSource = false;
    bool mono = false;    // which buffer form is attached
    bool pushed = false;  // lastPushed is what the backend has
    uint64_t startOrder = 0;
    audio_detail::SourceParams lastPushed;
    VoiceSettings settings;
    std::shared_ptr<const AudioClip> clip;
  };

  std::unique_ptr<audio_detail::AudioBackend> backend;
  std::vector<Voice> voices;
  AudioMixer mixer;
  Vec3 listenerPosition{0.0f};
  Quat listenerRotation = identityQuat();
  int oneShotLimit = 16;
  uint64_t nextStartOrder = 1;
  bool warnedFull = false;

  // Gives null for a handle whose slot was released, even if another voice lives there now,
  // because the generations differ. The pointer must not be kept across claimSlot, which can
  // reallocate the table.
  Voice* find(VoiceHandle h) {
    if (!h.isValid() || h.index >= voices.size()) return nullptr;
    Voice& v = voices[h.index];
    return v.alive && v.generation == h.generation ? &v : nullptr;
  }
  const Voice* find(VoiceHandle h) const { return const_cast<Impl*>(this)->find(h); }
  VoiceHandle handleOf(size_t i) const { return {uint32_t(i), voices[i].generation}; }

  audio_detail::SourceParams paramsFor(const Voice& v) const {
    const VoiceSettings& s = v.settings;
    audio_detail::SourceParams p;
    p.gain = s.volume * mixer.gainFor(s.group);
    p.pitch = s.pitch;
    p.loop = s.loop && !v.oneShot;
    // Turns the offset into the listener's own frame; the conjugate is the inverse only because
    // setListener keeps the rotation at unit length. The blend shrinks the offset: a voice 10
    // units away at blend 0.5 is placed at 5, and at 0 it sits on the listener.
    p.relativePosition = glm::conjugate(listenerRotation) * (s.position - listenerPosition) * s.spatialBlend;
    p.minDistance = s.minDistance;
    p.maxDistance = s.maxDistance;
    return p;
  }

  // Brings the backend's source in line with the voice. While the source plays, a needed mono or
  // stereo switch is put off, and v.mono stays as it was so that a later push tries again.
  void push(size_t i) {
    Voice& v = voices[i];
    if (!v.hasSource) return;
    const bool wantMono = v.clip && v.clip->channels() > 1 && v.settings.spatialBlend > 0.0f;
    if (v.clip && wantMono != v.mono) {
      // A stereo clip is not positioned by OpenAL; switch to its mono mix-down (or back) when stopped.
      if (!backend->isPlaying(int(i))) {
        v.mono = wantMono;
        backend->setClip(int(i), v.clip, v.mono);
      }
    }
    const audio_detail::SourceParams p = paramsFor(v);
    if (v.pushed && p == v.lastPushed) return;  // each backend call costs a lock in OpenAL Soft
    backend->setParams(int(i), p);
    v.lastPushed = p;
    v.pushed = true;
  }

  int claimSlot(bool oneShot) {
    for (size_t i = 0; i < voices.size(); ++i) {
      if (!voices[i].alive) return int(i);
    }
    if (int(voices.size()) >= kMaxVoices) return -1;
    voices.emplace_back();
    return int(voices.size()) - 1;
  }

  // Sets up a claimed slot for a new owner. If the backend gives no source, the slot stays dead
  // and can be claimed again. Clearing pushed forces the parameters out, since lastPushed still
  // describes the previous owner.
  VoiceHandle make(int i, bool oneShot, const VoiceSettings& settings) {
    Voice& v = voices[size_t(i)];
    if (!v.hasSource) v.hasSource = backend->createSource(i);
    if (!v.hasSource) return {};
    v.alive = true;
    v.oneShot = oneShot;
    v.settings = sanitised(settings);
    v.clip.reset();
    v.mono = false;
    v.pushed = false;
    push(size_t(i));
    return handleOf(size_t(i));
  }

  // Detaches the clip from the source but keeps the source for reuse. Raising the generation is
  // what makes old handles stale; on wrap-around 0 is skipped, so a slot's generation is always at
  // least 1.
  void release(size_t i) {
    Voice& v = voices[i];
    backend->stop(int(i));
    backend->setClip(int(i), nullptr, false);
    v.clip.reset();
    v.alive = false;
    v.oneShot = false;
    if (++v.generation == 0) v.generation = 1;
  }

  void setClip(size_t i, std::shared_ptr<const AudioClip> clip) {
    Voice& v = voices[i];
    v.clip = std::move(clip);
    // Chosen before the clip is attached, so the backend gets the right form at once and push has
    // only parameters left to send.
    v.mono = v.clip && v.clip->channels() > 1 && v.settings.spatialBlend > 0.0f;
    backend->setClip(int(i), v.clip, v.mono);
    push(i);
  }
};

AudioEngine::AudioEngine(const AudioEngineSettings& settings) : m_impl(std::make_unique<Impl>()) {
  m_impl->oneShotLimit = std::clamp(settings.oneShotVoices, 1, kMaxVoices);
  if (settings.mode != AudioMode::Silent) {
    m_impl->backend = audio_detail::makeOpenAlBackend(settings.mode, settings.loopbackSampleRate);
  }
  // Used for silent mode and also when the OpenAL backend could not be made; the rest of the
  // engine calls the backend without checking for null.
  if (!m_impl->backend) m_impl->backend = audio_detail::makeSilentBackend();
}

AudioEngine::~AudioEngine() {
  for (size_t i = 0; i < m_impl->voices.size(); ++i) {
    // Tests hasSource and not alive, because released voices still own their sources.
    if (m_impl->voices[i].hasSource) m_impl->backend->destroySource(int(i));
  }
}

AudioBackendKind AudioEngine::backend() const { return m_impl->backend->kind(); }
int AudioEngine::sampleRate() const { return m_impl->backend->sampleRate(); }

VoiceHandle AudioEngine::createVoice(const VoiceSettings& settings) {
  const int i = m_impl->claimSlot(false);
  VoiceHandle h = i >= 0 ? m_impl->make(i, false, settings) : VoiceHandle{};
  if (!h.isValid() && !m_impl->warnedFull) {
    m_impl->warnedFull = true;
    logWarning("AUDIO: All {} voices in use, new voice not made (further misses not logged)", kMaxVoices);
  }
  return h;
}

void AudioEngine::destroyVoice(VoiceHandle voice) {
  if (m_impl->find(voice)) m_impl->release(voice.index);
}

bool AudioEngine::isAlive(VoiceHandle voice) const { return m_impl->find(voice) != nullptr; }

void AudioEngine::setClip(VoiceHandle voice, std::shared_ptr<const AudioClip> clip) {
  if (m_impl->find(voice)) m_impl->setClip(voice.index, std::move(clip));
}

std::shared_ptr<const AudioClip> AudioEngine::clip(VoiceHandle voice) const {
  const Impl::Voice* v = m_impl->find(voice);
  return v ? v->clip : nullptr;
}

void AudioEngine::setSettings(VoiceHandle voice, const VoiceSettings& settings) {
  if (Impl::Voice* v = m_impl->find(voice)) {
    // Not sent from here: several changes within one frame reach the backend as a single update.
    v->settings = sanitised(settings);
  }
}

VoiceSettings AudioEngine::settings(VoiceHandle voice) const {
  const Impl::Voice* v = m_impl->find(voice);
  return v ? v->settings : VoiceSettings{};
}

void AudioEngine::setPosition(VoiceHandle voice, Vec3 position) {
  if (Impl::Voice* v = m_impl->find(voice)) {
    VoiceSettings s = v->settings;
    s.position = position;
    v->settings = sanitised(s);
  }
}

void AudioEngine::setVolume(VoiceHandle voice, float volume) {
  if (Impl::Voice* v = m_impl->find(voice)) {
    VoiceSettings s = v->settings;
    s.volume = volume;
    v->settings = sanitised(s);
  }
}

void AudioEngine::play(VoiceHandle voice) {
  Impl::Voice* v = m_impl->find(voice);
  if (!v) return;
  if (!v->clip) {
    logWarning("AUDIO: play() on a voice with no clip, nothing played");
    return;
  }
  // Stopped first, so push may swap a stereo clip for its mono mix-down if the blend changed.
  m_impl->backend->stop(int(voice.index));
  m_impl->push(voice.index);
  // Lets playOneShot find the oldest sound; restarting a one-shot makes it the newest again.
  v->startOrder = m_impl->nextStartOrder++;
  m_impl->backend->play(int(voice.index));
}

void AudioEngine::stop(VoiceHandle voice) {
  if (m_impl->find(voice)) m_impl->backend->stop(int(voice.index));
}

bool AudioEngine::isPlaying(VoiceHandle voice) const {
  return m_impl->find(voice) && m_impl->backend->isPlaying(int(voice.index));
}

double AudioEngine::playbackTime(VoiceHandle voice) const {
  return m_impl->find(voice) ? m_impl->backend->playbackTime(int(voice.index)) : 0.0;
}

// Picks a slot in this order: a one-shot that has already finished, the oldest one-shot if the
// limit is reached, a free or new slot, and last the oldest one-shot when the table is full. With
// a limit of 16 and 16 still playing, the next call cuts the one with the lowest startOrder.
// Voices from createVoice are never taken, so a table full of them gives an empty handle.
VoiceHandle AudioEngine::playOneShot(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
  if (!clip) return {};
  Impl& m = *m_impl;
  int slot = -1;
  int oneShots = 0;
  int oldest = -1;
  for (size_t i = 0; i < m.voices.size(); ++i) {
    const Impl::Voice& v = m.voices[i];
    if (!v.alive || !v.oneShot) continue;
    ++oneShots;
    if (!m.backend->isPlaying(int(i))) {
      slot = int(i);
      // Leaving early makes oneShots an undercount, which does not matter: it is read only when no
      // slot was found.
      break;
    }
    if (oldest < 0 || v.startOrder < m.voices[size_t(oldest)].startOrder) oldest = int(i);
  }
  if (slot < 0 && oneShots >= m.oneShotLimit) slot = oldest;  // all busy: cut the oldest
  if (slot >= 0) {
    m.release(size_t(slot));
  } else {
    slot = m.claimSlot(true);
    if (slot < 0) slot = oldest;
    if (slot < 0) return {};
    if (m.voices[size_t(slot)].alive) m.release(size_t(slot));
  }
  VoiceSettings s = settings;
  s.loop = false;
  VoiceHandle h = m.make(slot, true, s);
  if (!h.isValid()) return {};
  // The clip must be attached before play(), which refuses a voice without one.
  m.setClip(size_t(slot), std::move(clip));
  play(h);
  return h;
}

void AudioEngine::setListener(Vec3 position, Quat rotation) {
  if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)) {
    m_impl->listenerPosition = position;
  }
  // Position and rotation are judged separately, so a bad one leaves its previous value in place.
  // Near-zero rotations are refused because they cannot be normalised.
  const float len = glm::length(rotation);
  if (std::isfinite(len) && len > 1e-6f) m_impl->listenerRotation = rotation / len;
}

Vec3 AudioEngine::listenerPosition() const { return m_impl->listenerPosition; }
Quat AudioEngine::listenerRotation() const { return m_impl->listenerRotation; }

AudioMixer& AudioEngine::mixer() { return m_impl->mixer; }
const AudioMixer& AudioEngine::mixer() const { return m_impl->mixer; }

void AudioEngine::setGroupVolume(std::string_view group, float volume) {
  m_impl->mixer.setVolume(group, volume);
}

void AudioEngine::update(double dt) {
  Impl& m = *m_impl;
  // Time moves first, so one-shots the backend then reports as finished are released in this same
  // call. A negative or non-finite step counts as 0.
  m.backend->advance(std::isfinite(dt) && dt > 0.0 ? dt : 0.0);
  bool released = false;
  for (size_t i = 0; i < m.voices.size(); ++i) {
    Impl::Voice& v = m.voices[i];
    if (!v.alive) continue;
    if (v.oneShot && !m.backend->isPlaying(int(i))) {
      m.release(i);
      released = true;
      continue;
    }
    // Settings, the listener and group volumes all reach the backend here, once per frame.
    m.push(i);
  }
  if (released) m.backend->collectGarbage();
}

bool AudioEngine::renderLoopback(std::span<float> out, int frames) {
  return m_impl->backend->render(out, frames);
}

int AudioEngine::voiceCount() const {
  // Counts live voices, as the table also holds released slots waiting for reuse.
  return int(
      std::count_if(m_impl->voices.begin(), m_impl->voices.end(), [](const auto& v) { return v.alive; }));
}

}  // namespace kb
