// PlayerCombat: lifting enemies. Liftable enemies are not in the game yet: these steps keep their
// places in the rules and do nothing.

#include "player/PlayerCombat.h"

void PlayerCombat::startLift() {}

void PlayerCombat::startThrow() {}

void PlayerCombat::Check4PickUp() {}

void PlayerCombat::Check4Throw() {}

void PlayerCombat::Release_Enemy_Throw(float) {}

void PlayerCombat::Call_BtnPickUp_Show_in_UIManager() {
  if (inList(AttackStates)) isEnemyDown_inRange = NearbyEnemyDown();
}
