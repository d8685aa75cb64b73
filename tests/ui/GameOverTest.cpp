// The game-over screen of a shipped level: one restart however often it is asked for, the overlay
// covering, the reload a second after the press, and the reloaded level without the screen.

#include <gtest/gtest.h>

#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/ui/UiImage.h"
#include "player/InputManager.h"
#include "ui/GameOverScrn.h"
#include "ui/UIFader.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

using GameOver = test::LevelFixture;

TEST_F(GameOver, PunchingTwiceRestartsOnceCoveringTheScreenAndReloadingASecondLater) {
  GLOBAL_VALUE::currentLevel(1);
  ASSERT_TRUE(loadScene(w(), "Level1"));
  run(2);
  UIManager& ui = *UIManager::instance.get();
  SceneObject& screen = *ui.GetPanel_by_Name("GameOver");
  ui.ShowMenu("GameOver", true);
  runSeconds(1.5);  // the screen's own fade-in is over
  UiImage& overlay = *ui.UI_fader.get()->img.get();
  ASSERT_FLOAT_EQ(overlay.color.a, 0.0f);
  ASSERT_TRUE(screen.activeSelf());
  GameOverScrn& gameOver = *screen.getComponent<GameOverScrn>();

  InputManager::CombatInputEvent(INPUTACTION::JUMP);
  EXPECT_FALSE(gameOver.restartInProgress) << "only punch and kick restart";
  InputManager::CombatInputEvent(INPUTACTION::PUNCH);
  InputManager::CombatInputEvent(INPUTACTION::PUNCH);
  InputManager::CombatInputEvent(INPUTACTION::KICK);
  const int startsBefore = eventCount("levelStart");
  int reloadFrame = -1;
  for (int f = 1; f <= 100; ++f) {
    run(1);
    if (f == 58) {
      EXPECT_EQ(eventCount("levelStart"), startsBefore) << "not reloaded before 1 s";
      EXPECT_GT(overlay.color.a, 0.9f) << "covering after 0.5 s + 0.5 s";
    }
    if (reloadFrame < 0 && eventCount("levelStart") > startsBefore) reloadFrame = f;
  }
  EXPECT_EQ(eventCount("levelStart"), startsBefore + 1) << "one restart";
  EXPECT_NEAR(reloadFrame / 60.0, 1.0, 0.1);
  EXPECT_EQ(w().sceneName(), "Level1");
  EXPECT_EQ(UIManager::instance.get(), &ui) << "the canvas survived the reload";
  EXPECT_FALSE(screen.activeSelf()) << "the reloaded level starts without the game-over screen";
  EXPECT_FALSE(screen.getComponent<GameOverScrn>()->restartInProgress);
  // The new input manager shows the touch controls, and every screen shown fades in (1 s after 0.3 s).
  runSeconds(1.3);
  EXPECT_FLOAT_EQ(overlay.color.a, 0.0f) << "the reloaded level is not left behind the covering fade";
}

}  // namespace
