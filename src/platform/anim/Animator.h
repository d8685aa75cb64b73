#pragma once
// The animation controller component: plays the states of an AnimatorController on the tree below its
// scene object, driven by named parameters; evaluated by the AnimationSystem in frame phase 6.
//
// One frame of an enabled Animator (dt = game seconds of the frame, so time scale 0 freezes it):
//   1. An ongoing cross-fade advances its weight by dt / duration (it ends at 1).
//   2. The current state's time advances by dt x state speed x `speed`; during a cross-fade the state
//      faded out advances too (it is posed, not heard).
//   3. Root motion (when `applyRootMotion`): the displacement of the clip's root track over this
//      frame (blended by the cross-fade weight) is added to this object's local position. The gameplay
//      folds it back into the unit's root in its late frame step. Rotation is not root-moved.
//   4. At most one transition is taken: transitions from any state first, then those of the current
//      state, in file order; the first whose conditions all hold (and whose exit time is reached) wins
//      and resets the triggers it tested. The state taken starts at time 0 (or its offset).
//   5. The pose is sampled (cross-fades slerp rotations and lerp positions, scales and properties
//      between the two states) and written into the local transforms and bound fields of the tree.
//   6. The stateLeft event is raised for each state left this frame, then the clip events.
//
// Event rule. Each frame the current state's time moves from p to c and every event of its clip with
// a time in [p, c) is raised once, in time order, by calling the named operation on the behaviours of
// this scene object (SceneObject::sendMessage). Looping clips raise an event once per pass crossed
// (also when one frame crosses the loop's end); a non-looping clip raises the events up to and
// including its end once the end is reached, then none until the state is entered again. Because
// transitions are taken after the advance, a state that is left raises the events it crossed in the
// frame it is left; events after that moment never fire. During a cross-fade only the state faded in
// raises events. A state entered starts at time 0, so an event at 0 fires on its first advance.
// dt 0 (time scale 0, disabled animator) raises nothing.
// An event whose name no behaviour of this object takes is reported once, when the animator first binds
// its controller (ClipEventCheck.h).
//
// "Left" means: a transition or play()/crossFade() replaced it as the current state.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace kb {

class AnimatorController;

/// Payload of Animator::stateLeft.
struct StateLeftInfo {
  std::string_view state;     ///< name of the state left
  bool notifyOnExit = false;  ///< the state's "notifyOnExit" flag
};

class Animator : public Behaviour {
  KB_COMPONENT(Animator, Behaviour)

 public:
  Animator();
  ~Animator() override;

  /// Authored: path of the controller file relative to the content folder. Read on first use.
  std::string controller;
  /// Authored: the clips' root track displaces this object instead of being written as a pose.
  bool applyRootMotion = false;
  /// Playback rate multiplier of every state (1 normal).
  float speed = 1.0f;

  /// Loads and starts `path` now (default state, default parameters). False after a log line.
  bool setController(const std::string& path);
  /// Starts a controller built in code (nullptr clears it).
  void setController(std::shared_ptr<const AnimatorController> controller);
  /// nullptr when none is loaded.
  const AnimatorController* controllerAsset() const;

  // [SECTION] Parameters. Unknown names or wrong types: one warning per name, then ignored.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  void setBool(std::string_view name, bool value);
  void setFloat(std::string_view name, float value);
  void setInt(std::string_view name, int value);
  bool getBool(std::string_view name) const;
  float getFloat(std::string_view name) const;
  int getInt(std::string_view name) const;
  /// A trigger set and not yet consumed by a transition.
  bool isTriggerSet(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  // [SECTION] States
  /// Makes `state` current at once (normalized start time). False (logged) for an unknown name.
  bool play(std::string_view state, float normalizedTime = 0.0f);
  /// Cross-fades to `state` over `duration` game seconds. False (logged) for an unknown name.
  bool crossFade(std::string_view state, float duration);
  /// Name of the current state; empty without a controller.
  std::string_view currentStateName() const;
  /// Current state's time over its clip length; keeps growing past 1 (loops counted in the integer part).
  float normalizedTime() const;
  /// True during a cross-fade.
  bool isInTransition() const;
  /// Weight of the current state during a cross-fade (0..1); 1 otherwise.
  float transitionWeight() const;

  /// Raised in phase 6 when a state stops being current (see the header comment).
  Event<const StateLeftInfo&> stateLeft;

  /// Binds the clip tracks to the tree again (after parts were added, renamed or re-parented).
  /// Also captures the rest pose used for channels a clip leaves alone.
  void rebind();

  /// Advances by `dt` game seconds and writes the pose (called by AnimationSystem; public for tools).
  void evaluate(float dt);

  void onEnable() override;
  void onDisable() override;

  // Named operations.
  void Play(std::string state) { play(state); }
  void SetTrigger(std::string name) { setTrigger(name); }
  void ResetTrigger(std::string name) { resetTrigger(name); }

 private:
  struct Runtime;
  bool ensureController() const;
  int param(std::string_view name, int type, const char* what) const;
  std::unique_ptr<Runtime> m_rt;
};

}  // namespace kb
