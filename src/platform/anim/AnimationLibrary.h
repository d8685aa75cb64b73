#pragma once
// Loaded clips and controllers by path, shared by every Animator of a world. Each file is read once;
// a file that failed to load is remembered, so it is logged once and not read again.

#include <map>
#include <memory>
#include <string>

namespace kb {

class AnimationClip;
class AnimatorController;

class AnimationLibrary {
 public:
  /// A clip by path (relative to the content folder, or absolute). nullptr when it failed (logged once).
  std::shared_ptr<const AnimationClip> clip(const std::string& path);
  /// A controller by path, its clips loaded through this library. nullptr when it failed (logged once).
  std::shared_ptr<const AnimatorController> controller(const std::string& path);
  /// Forgets every loaded file (the next request reads it again).
  void clear();

 private:
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_clips;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> m_controllers;
};

}  // namespace kb
