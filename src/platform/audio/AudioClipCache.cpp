/*
 * Resolves a path to one normalised text key, so different spellings of it share a map entry, and
 * calls the loader only when that key is absent.
 */
#include "platform/audio/AudioClipCache.h"

#include <filesystem>

#include "platform/audio/AudioClip.h"

namespace kb {

std::string AudioClipCache::key(const std::string& path) {
  // Works on the text alone: "a/./b/../c.ogg" becomes "a/c.ogg", whether or not the file exists.
  return std::filesystem::path(path).lexically_normal().generic_string();
}

std::shared_ptr<const AudioClip> AudioClipCache::get(const std::string& path) {
  const std::string k = key(path);
  auto it = m_clips.find(k);
  if (it != m_clips.end()) return it->second;
  auto clip = AudioClip::load(path);
  m_clips.emplace(k, clip);
  return clip;
}

bool AudioClipCache::contains(const std::string& path) const {
  auto it = m_clips.find(key(path));
  return it != m_clips.end() && it->second != nullptr;
}

}  // namespace kb
