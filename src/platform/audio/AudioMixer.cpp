/*
 * Stores group volumes in one flat map and turns a group name into a gain. Volumes are clamped as
 * they are stored, so the product gainFor returns also stays within 0..1.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace kb {

AudioMixer::AudioMixer() {
  for (const char* name : {"Master", "Music", "SFX", "Voice"}) m_volumes.emplace(name, 1.0f);
}

void AudioMixer::setVolume(std::string_view group, float volume) {
  if (group.empty()) group = kMaster;
  const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  auto it = m_volumes.find(group);
  if (it == m_volumes.end()) {
    m_volumes.emplace(std::string(group), v);
    m_warnedUnknown.erase(std::string(group));
  } else {
    it->second = v;
  }
}

float AudioMixer::volume(std::string_view group) const {
  if (group.empty()) group = kMaster;
  auto it = m_volumes.find(group);
  return it == m_volumes.end() ? 1.0f : it->second;
}

bool AudioMixer::hasGroup(std::string_view group) const { return m_volumes.find(group) != m_volumes.end(); }

float AudioMixer::gainFor(std::string_view group) const {
  const float master = volume(kMaster);
  if (group.empty() || group == kMaster) return master;
  auto it = m_volumes.find(group);
  if (it == m_volumes.end()) {
    // The insertion succeeds only the first time a name is seen, which limits the warning to one
    // per name.
    if (m_warnedUnknown.emplace(group).second) {
      logWarning("AUDIO: Unknown mixer group '{}', routed to Master", group);
    }
    return master;
  }
  // Example: a group at 0.5 under a master of 0.8 gives 0.4.
  return it->second * master;
}

}  // namespace kb
