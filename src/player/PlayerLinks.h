#pragma once
// How the fighter reaches the enemy manager, the enemies' AI and the game manager, which other
// subsystems own. Each link is empty until its subsystem installs it; the fighter then behaves as if
// the other side were absent (no enemies in play, no game manager).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "combat/UnitState.h"

namespace kb {
class SceneObject;
}

struct PlayerLinks {
  /// The enemy manager's active enemies (their root objects).
  static inline std::function<std::vector<kb::SceneObject*>()> activeEnemies;
  /// The `enemyState` of the enemy AI on `enemy`; nullopt when it has none.
  static inline std::function<std::optional<UNITSTATE>(kb::SceneObject& enemy)> enemyStateOf;
  /// Switches the AI of every enemy off (the fighter's death).
  static inline std::function<void()> disableAllEnemyAIs;

  /// What the fighter reads from the level's game manager.
  struct GameManagerView {
    bool isPickupGame = false;
    int KnockDown_Hit_Player = 3;
    float KnockDown_UP_Player = 5.0f;
    float KnockDown_Force_Player = 4.0f;
    /// Layers of deadly ground.
    std::uint32_t DeadGround_Layer = 0;
  };
  /// The game manager's values; nullopt when the level has none.
  static inline std::function<std::optional<GameManagerView>()> gameManager;
  /// The game manager's game-over step.
  static inline std::function<void()> gameOver;

  /// Empties every link (tests).
  static void clear() {
    activeEnemies = nullptr;
    enemyStateOf = nullptr;
    disableAllEnemyAIs = nullptr;
    gameManager = nullptr;
    gameOver = nullptr;
  }
};
