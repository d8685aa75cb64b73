#pragma once
// AudioClipCache: clips loaded once per path.

#include <memory>
#include <string>
#include <unordered_map>

namespace kb {

class AudioClip;

/// Loads clips by path and keeps them (strong references) until cleared. A path that failed to load
/// is remembered too, so a bad file logs its one line once, not once per request.
class AudioClipCache {
 public:
  /// The clip at `path` (relative paths resolve against the working directory), loading it on the first
  /// request. Null when the file is missing or bad (logged on the first request only).
  [[nodiscard]] std::shared_ptr<const AudioClip> get(const std::string& path);

  /// True when `path` has been requested and loaded successfully.
  bool contains(const std::string& path) const;
  /// Number of paths remembered (loaded or failed).
  size_t size() const { return m_clips.size(); }
  /// Forgets everything; clips still held by voices stay alive until those release them.
  void clear() { m_clips.clear(); }

 private:
  static std::string key(const std::string& path);
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> m_clips;
};

}  // namespace kb
