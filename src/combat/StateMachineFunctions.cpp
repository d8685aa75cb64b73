/*
 * Listens to the Animator's stateLeft while enabled and passes a leaving on only when both the
 * state's flag and this component's flag are set. onEnable remembers the Animator it found, so
 * that onDisable unsubscribes from the same one.
 */
#include "combat/StateMachineFunctions.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"

KB_DEFINE_COMPONENT(StateMachineFunctions, "StateMachineFunctions")

void StateMachineFunctions::describe(kb::TypeBuilder<StateMachineFunctions>& t) {
  t.field("NotifyAnimatorOnFinish", &StateMachineFunctions::NotifyAnimatorOnFinish);
}

void StateMachineFunctions::onEnable() {
  m_animator = getComponent<kb::Animator>();
  if (kb::Animator* a = m_animator.get()) a->stateLeft.subscribe(this, &StateMachineFunctions::OnStateExit);
}

void StateMachineFunctions::onDisable() {
  if (kb::Animator* a = m_animator.get()) a->stateLeft.unsubscribe(this, &StateMachineFunctions::OnStateExit);
}

void StateMachineFunctions::OnStateExit(const kb::StateLeftInfo& info) {
  if (!info.notifyOnExit || !NotifyAnimatorOnFinish) return;
  object().sendMessage("Ready");
}
