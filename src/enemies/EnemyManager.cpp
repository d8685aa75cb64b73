/*
 * Keeps the roll of enemies and decides which of them engage. The bulk operations first rebuild
 * the active list from the roll, then walk it and write the tactic or the AI switch into each
 * entry's EnemyAI. Removing an enemy hands the tactics out again, so a freed attack slot passes
 * on. setAgressive alone works on the active list as it was last rebuilt.
 */
#include "enemies/EnemyManager.h"

#include "enemies/EnemyAI.h"
#include "enemies/EnemyServices.h"
#include "platform/core/SceneObject.h"

void EnemyManager::registerEnemy(kb::SceneObject& enemy) { enemyList.emplace_back(&enemy); }

void EnemyManager::getActiveEnemies() {
  activeEnemies.clear();
  for (const auto& e : enemyList)
    if (kb::SceneObject* o = e.get(); o && o->activeSelf()) activeEnemies.push_back(e);
}

void EnemyManager::RemoveEnemyFromList(kb::SceneObject* g) {
  for (auto it = enemyList.begin(); it != enemyList.end(); ++it) {
    if (g && it->get() == g) {
      enemyList.erase(it);
      break;
    }
  }
  SetEnemyTactics();
}

void EnemyManager::SetEnemyTactics() {
  getActiveEnemies();
  // The quota is read once per hand-out: nothing in the loop can change the wave system.
  const int quota = MaxEnemyAttacking();
  // Slots go by position: with a quota of 3 and five active enemies, indices 0 to 2 engage while 3
  // and 4 hang back. An entry without an EnemyAI still uses up its slot.
  for (std::size_t i = 0; i < activeEnemies.size(); ++i) {
    if (auto* ai = activeEnemies[i]->getComponent<EnemyAI>())
      ai->enemyTactic = static_cast<int>(i) < quota ? ENEMYTACTIC::ENGAGE : ENEMYTACTIC::KEEPMEDIUMDISTANCE;
  }
}

int EnemyManager::MaxEnemyAttacking() { return EnemyServices::maxAttackers(3); }

void EnemyManager::setAgressive(kb::SceneObject* enemy) {
  if (!enemy) return;
  if (auto* ai = enemy->getComponent<EnemyAI>()) ai->enemyTactic = ENEMYTACTIC::ENGAGE;
  for (const auto& e : activeEnemies) {
    kb::SceneObject* o = e.get();
    // Only the first other entry is demoted: with A, B and C listed and C struck, A drops back and
    // B keeps its tactic.
    if (!o || o == enemy) continue;
    if (auto* ai = o->getComponent<EnemyAI>()) ai->enemyTactic = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
    break;
  }
}

void EnemyManager::ForceEnemyTactic(ENEMYTACTIC tactic) {
  getActiveEnemies();
  for (const auto& e : activeEnemies)
    if (auto* ai = e->getComponent<EnemyAI>()) ai->enemyTactic = tactic;
}

void EnemyManager::DisableAllEnemyAIs() {
  getActiveEnemies();
  for (const auto& e : activeEnemies)
    if (auto* ai = e->getComponent<EnemyAI>()) ai->enableAI = false;
}

void EnemyManager::EnableAllEnemyAIs() {
  getActiveEnemies();
  for (const auto& e : activeEnemies)
    if (auto* ai = e->getComponent<EnemyAI>()) ai->enableAI = true;
}

void EnemyManager::PlayerHasDied() {
  // Must come before the clear, because it finds the enemies through the roll.
  DisableAllEnemyAIs();
  enemyList.clear();
}

void EnemyManager::reset() {
  enemyList.clear();
  enemiesAttackingPlayer.clear();
  activeEnemies.clear();
}
