#pragma once
// EnemyManager: the game-wide roll of living enemies and the hand-out of tactics. Purely static; the
// lists live for the whole run, across scene loads.

#include <vector>

#include "enemies/EnemyTactic.h"
#include "platform/core/Ref.h"

namespace kb {
class SceneObject;
}

class EnemyManager {
 public:
  EnemyManager() = delete;

  /// Every enemy that ran its first-frame set-up and has not died, in registration order. Entries whose
  /// objects were destroyed without dying read as absent and stay until removed or cleared.
  static inline std::vector<kb::Ref<kb::SceneObject>> enemyList;
  /// Created empty and not used.
  static inline std::vector<kb::Ref<kb::SceneObject>> enemiesAttackingPlayer;
  /// Entries of `enemyList` that exist and are active themselves, as of the last `getActiveEnemies`.
  static inline std::vector<kb::Ref<kb::SceneObject>> activeEnemies;

  /// Appends an enemy at its first frame (Part of the AI's set-up).
  static void registerEnemy(kb::SceneObject& enemy);
  /// Rebuilds `activeEnemies` from `enemyList`.
  static void getActiveEnemies();
  /// Removes the first occurrence of `g` (nothing when absent), then hands out the tactics again.
  static void RemoveEnemyFromList(kb::SceneObject* g);
  /// The first `MaxEnemyAttacking()` active enemies engage; all others keep the medium distance.
  static void SetEnemyTactics();
  /// The wave system's `MaxAttackers`, or 3 when the loaded scene has none.
  static int MaxEnemyAttacking();
  /// `enemy` engages and the first other entry of `activeEnemies` (as last rebuilt) is demoted.
  static void setAgressive(kb::SceneObject* enemy);
  /// Every active enemy gets `tactic`.
  static void ForceEnemyTactic(ENEMYTACTIC tactic);
  static void DisableAllEnemyAIs();
  static void EnableAllEnemyAIs();
  /// The fighter is lost for good: AIs off, then the roll is emptied.
  static void PlayerHasDied();

  /// Empties all three lists (a new run; test fixtures).
  static void reset();
};
