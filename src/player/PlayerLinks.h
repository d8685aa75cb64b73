#pragma once
// How the fighter reaches the level's game manager, which the game-flow subsystem owns and installs
// (the Sandbox and the Arena have no level flow: SandboxRules installs both there). The enemies are
// called directly (EnemyManager, EnemyAI). A scene with a fighter and no installed link is unwired:
// reading a link that is empty reports it (kb::reportMissingLink: one error line in the game, a failure
// in tests) and the fighter carries on as if the level had no game manager.

#include <cstdint>
#include <functional>
#include <optional>

struct PlayerLinks {
  /// What the fighter reads from the level's game manager.
  struct GameManagerView {
    bool isPickupGame = false;
    int KnockDown_Hit_Player = 3;
    float KnockDown_UP_Player = 5.0f;
    float KnockDown_Force_Player = 4.0f;
    /// Layers of deadly ground.
    std::uint32_t DeadGround_Layer = 0;
  };
  /// The game manager's values; nullopt when the level has none. Installed by the game manager.
  static inline std::function<std::optional<GameManagerView>()> gameManager;
  /// The game manager's game-over step. Installed by the game manager.
  static inline std::function<void()> gameOver;

  /// The game manager's values through the link; nullopt (and a missing-link report) when no link is
  /// installed, nullopt when the installed link has no game manager to read.
  static std::optional<GameManagerView> readGameManager();
  /// Calls the game-over step; a missing-link report when none is installed.
  static void callGameOver();

  /// Empties every link (tests).
  static void clear() {
    gameManager = nullptr;
    gameOver = nullptr;
  }
};
