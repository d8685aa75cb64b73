/*
 * Owns the engine and runs it once per frame on behalf of the components, which add and remove
 * themselves. endFrame places the listener, syncs the sources, updates the engine and then renders
 * any capture. That order matters: settings reach the output in update, so the captured block is
 * mixed from this frame's positions.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <filesystem>

#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kb {
namespace {

// A function-local static is built on first call, so an override may be set before any AudioSystem
// exists.
std::optional<AudioEngineSettings>& engineOverride() {
  static std::optional<AudioEngineSettings> settings;
  return settings;
}

}  // namespace

void AudioSystem::overrideEngineSettings(std::optional<AudioEngineSettings> settings) {
  engineOverride() = settings;
}

AudioSystem::AudioSystem(World& world) {
  AudioEngineSettings settings;
  settings.mode = world.config().headless ? AudioMode::Silent : AudioMode::Auto;
  m_engine = std::make_unique<AudioEngine>(engineOverride().value_or(settings));
}

AudioSystem::~AudioSystem() = default;

std::shared_ptr<const AudioClip> AudioSystem::loadClip(std::string_view contentPath) {
  if (contentPath.empty()) return nullptr;
  // operator/ keeps an absolute right-hand side as it is.
  return m_clips.get((Content::defaultRoot() / contentPath).string());
}

AudioListener* AudioSystem::listener() const {
  // Walks from the newest entry back and skips references whose listener is gone.
  for (auto it = m_listeners.rbegin(); it != m_listeners.rend(); ++it) {
    if (AudioListener* l = it->get()) return l;
  }
  return nullptr;
}

void AudioSystem::endFrame(World& world) {
  std::erase_if(m_listeners, [](const Ref<AudioListener>& l) { return !l; });
  if (AudioListener* l = listener()) {
    if (m_listeners.size() > 1 && !m_warnedListeners) {
      m_warnedListeners = true;
      logWarning("AUDIO: {} AudioListeners enabled, hearing from '{}' (the most recent)", m_listeners.size(),
                 l->object().path());
    }
    m_engine->setListener(l->transform().position(), l->transform().rotation());
  }
  std::erase_if(m_sources, [](const Ref<AudioSource>& s) { return !s; });
  for (size_t i = 0; i < m_sources.size(); ++i) {
    if (AudioSource* s = m_sources[i].get()) s->sync();
  }
  m_engine->update(world.clock().realFrameTime());
  if (m_capture) {
    // Whole frames are rendered and the fraction is carried over. At 48000 Hz a 0.0167 s frame
    // owes 801.6: three blocks of 256, one of 33, and 0.6 left for the next frame.
    m_captureOwed += double(world.clock().realFrameTime()) * m_capture->sampleRate();
    // Small blocks: the loopback output spreads a gain change over one render call.
    constexpr int kBlock = 256;
    float block[kBlock * 2];
    while (m_captureOwed >= 1.0) {
      const int frames = int(std::min<double>(kBlock, m_captureOwed));
      if (!m_engine->renderLoopback(std::span(block, size_t(frames) * 2), frames)) break;
      m_capture->append(std::span<const float>(block, size_t(frames) * 2));
      m_captureOwed -= frames;
    }
  }
}

bool AudioSystem::startCapture() {
  if (m_engine->backend() != AudioBackendKind::Loopback) return false;
  // A repeated call keeps the recording already under way.
  if (!m_capture) m_capture = std::make_unique<AudioCapture>(m_engine->sampleRate());
  return true;
}

void AudioSystem::addSource(AudioSource& source) {
  if (std::find(m_sources.begin(), m_sources.end(), &source) == m_sources.end())
    m_sources.emplace_back(&source);
}

void AudioSystem::removeSource(AudioSource& source) {
  std::erase_if(m_sources, [&](const Ref<AudioSource>& s) { return s == &source; });
}

void AudioSystem::addListener(AudioListener& listener) {
  // Removing first avoids a duplicate and moves a listener that is added again to the end, making
  // it the most recent.
  removeListener(listener);
  m_listeners.emplace_back(&listener);
}

void AudioSystem::removeListener(AudioListener& listener) {
  std::erase_if(m_listeners, [&](const Ref<AudioListener>& l) { return l == &listener; });
  // With the conflict over, a later one may warn again.
  if (m_listeners.size() <= 1) m_warnedListeners = false;
}

}  // namespace kb
