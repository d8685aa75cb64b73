#pragma once
// Evaluates every enabled Animator of the world in frame phase 6 (see Animator.h for one frame of
// an animator) and owns the world's AnimationLibrary. Made on first use by an Animator.

#include <cstddef>
#include <vector>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/ClipEventCheck.h"
#include "platform/core/WorldSystem.h"

namespace kb {

class Animator;
class World;

class AnimationSystem : public WorldSystem {
 public:
  explicit AnimationSystem(World& world);

  /// Clips and controllers loaded for this world.
  AnimationLibrary& library() { return m_library; }
  /// Checks the event names of a controller's clips against an animated object (once per clip and name).
  ClipEventCheck& eventCheck() { return m_eventCheck; }

  /// Phase 6: evaluates the registered animators in the order they were enabled.
  void animate(World& world, float dt) override;

  /// Called by Animator::onEnable / onDisable. Safe during evaluation (an event may enable or disable
  /// animators): removed ones are skipped at once, added ones start in the next frame.
  void add(Animator& animator);
  void remove(Animator& animator);
  std::size_t animatorCount() const;

 private:
  AnimationLibrary m_library;
  ClipEventCheck m_eventCheck;
  std::vector<Animator*> m_animators;  // entries are cleared (nullptr) when removed mid-frame
  bool m_iterating = false;
  bool m_holes = false;
};

}  // namespace kb
