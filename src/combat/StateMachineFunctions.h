#pragma once
// StateMachineFunctions: reports the end of animation states. It listens to the Animator on its own
// object; when a state whose "notifyOnExit" flag is set is left and NotifyAnimatorOnFinish is set, it
// sends the named message "Ready" to the animated object (which reaches the bridge's Ready).

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class Animator;
struct StateLeftInfo;
}  // namespace kb

class StateMachineFunctions : public kb::Behaviour {
  KB_COMPONENT(StateMachineFunctions, kb::Behaviour)
 public:
  /// Authored.
  bool NotifyAnimatorOnFinish = false;

  void onEnable() override;
  void onDisable() override;
  /// The Animator's stateLeft receiver.
  void OnStateExit(const kb::StateLeftInfo& info);

 private:
  kb::Ref<kb::Animator> m_animator;
};
