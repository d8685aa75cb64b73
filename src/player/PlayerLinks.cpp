/*
 * Guards the two std::function links: calling an empty one would throw std::bad_function_call, so
 * each is tested first, and when empty is reported and skipped.
 */
#include "player/PlayerLinks.h"

#include "platform/core/MissingLink.h"

std::optional<PlayerLinks::GameManagerView> PlayerLinks::readGameManager() {
  if (!gameManager) {
    kb::reportMissingLink("PlayerLinks::gameManager",
                          "the fighter plays without deadly ground or pick-up tuning");
    return std::nullopt;
  }
  return gameManager();
}

void PlayerLinks::callGameOver() {
  if (!gameOver) {
    kb::reportMissingLink("PlayerLinks::gameOver", "the fighter's death ends no game");
    return;
  }
  gameOver();
}
