/*
 * Keeps plain pointers to animators it does not own and evaluates them in list order. While that
 * loop runs, a removal leaves a null hole that is swept afterwards, so indices stay valid.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"

namespace kb {

AnimationSystem::AnimationSystem(World&) {}

void AnimationSystem::add(Animator& animator) {
  if (std::find(m_animators.begin(), m_animators.end(), &animator) == m_animators.end())
    m_animators.push_back(&animator);
}

void AnimationSystem::remove(Animator& animator) {
  auto it = std::find(m_animators.begin(), m_animators.end(), &animator);
  if (it == m_animators.end()) return;
  if (m_iterating) {
    *it = nullptr;
    m_holes = true;
  } else {
    m_animators.erase(it);
  }
}

std::size_t AnimationSystem::animatorCount() const {
  return static_cast<std::size_t>(
      std::count_if(m_animators.begin(), m_animators.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::animate(World&, float dt) {
  m_iterating = true;
  // The count is fixed before the loop, so animators appended meanwhile wait for the next call;
  // indexing also survives the vector reallocating.
  const std::size_t n = m_animators.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Animator* a = m_animators[i]) a->evaluate(dt);
  m_iterating = false;
  if (m_holes) {
    std::erase(m_animators, nullptr);
    m_holes = false;
  }
}

}  // namespace kb
