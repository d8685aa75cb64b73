/*
 * Waits out the delay from its first frame, then asks the enemy manager for one hand-out, by which
 * time the placed enemies should be on the roll.
 */
#include "enemies/EnemyTacticsStarter.h"

#include "enemies/EnemyManager.h"
#include "platform/core/Reflect.h"

KB_DEFINE_COMPONENT(EnemyTacticsStarter, "EnemyTacticsStarter")

void EnemyTacticsStarter::describe(kb::TypeBuilder<EnemyTacticsStarter>& t) {
  t.field("delay", &EnemyTacticsStarter::delay);
  t.op("SetEnemyTactics", &EnemyTacticsStarter::SetEnemyTactics);
}

void EnemyTacticsStarter::onFirstFrame() { schedule<&EnemyTacticsStarter::SetEnemyTactics>(delay); }

void EnemyTacticsStarter::SetEnemyTactics() { EnemyManager::SetEnemyTactics(); }
