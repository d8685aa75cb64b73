#pragma once
// KillBox: a trigger volume (a pit, the water) that destroys whatever falls into it, and can reload the
// level when the fighter or an enemy falls in. Nothing reloads once the level is won or the fighter is
// dead: those ends (the next level; the revive offer, then the game-over sequence) run as they are.

#include "platform/core/Behaviour.h"

class KillBox : public kb::Behaviour {
  KB_COMPONENT(KillBox, kb::Behaviour)
 public:
  bool RestartOnPlayerKill = false;
  bool RestartOnEnemyKill = false;

  void onTriggerEnter(kb::Collider& other) override;

 private:
  kb::Routine ReloadLevel();
  bool m_reloading = false;
};
