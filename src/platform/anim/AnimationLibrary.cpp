/*
 * Memoizes loads under the path string exactly as passed in, before contentPath() resolves it, so
 * two spellings of one file are two entries.
 */
#include "platform/anim/AnimationLibrary.h"

#include "platform/anim/AnimJson.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"

namespace kb {

std::shared_ptr<const AnimationClip> AnimationLibrary::clip(const std::string& path) {
  if (auto it = m_clips.find(path); it != m_clips.end()) return it->second;
  std::shared_ptr<const AnimationClip> c = AnimationClip::load(anim::contentPath(path));
  m_clips.emplace(path, c);
  return c;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::controller(const std::string& path) {
  if (auto it = m_controllers.find(path); it != m_controllers.end()) return it->second;
  // Passing this library on puts the controller's clips into m_clips, where other controllers find
  // them.
  std::shared_ptr<const AnimatorController> c = AnimatorController::load(anim::contentPath(path), *this);
  m_controllers.emplace(path, c);
  return c;
}

void AnimationLibrary::clear() {
  // Assets still held through a shared_ptr elsewhere outlive this.
  m_clips.clear();
  m_controllers.clear();
}

}  // namespace kb
