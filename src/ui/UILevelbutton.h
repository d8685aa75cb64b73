#pragma once
// UILevelbutton: one numbered button of the level selection; playable up to the highest level reached.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiText;
}

class UILevelbutton : public kb::Behaviour {
  KB_COMPONENT(UILevelbutton, kb::Behaviour)
 public:
  /// The level number, from 1.
  int level = 1;
  bool isEnable = false;
  kb::Ref<kb::UiText> txtLevel;
  kb::Ref<kb::SceneObject> objLock;
  /// While locked, says what opens the level ("WIN LEVEL 4"); empty while playable. Absent: none.
  kb::Ref<kb::UiText> txtUnlock;

  /// Shows the button playable (its number) or locked (the lock, no number, the level to win).
  void setPlayable(bool playable);
  /// Bound to the button: starts the level when it is playable.
  void btnLevel_Click();
};
