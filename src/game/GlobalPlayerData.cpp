/*
 * Puts the three process-wide values of the chosen fighter back to empty.
 */
#include "game/GlobalPlayerData.h"

void GlobalPlayerData::reset() {
  Player1Prefab.reset();
  PlayerHUDPortrait = {};
  PlayerName.clear();
}
