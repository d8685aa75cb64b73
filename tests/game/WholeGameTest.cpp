// The whole game headless: start-up, the menu, a level chosen and won by the bot, then a restart of
// the process (a new world and the store read back from its file) that finds everything as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bot/FighterBot.h"
#include "game/An_Diamond.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "ui/UILevelbutton.h"

using namespace kb;

namespace {

class WholeGame : public test::LevelFixture {
 protected:
  WholeGame()
      : m_dir(std::filesystem::temp_directory_path() / ("kb-whole-game-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_dir);
    SettingsStore::setShared(SettingsStore::open(m_dir));
  }
  ~WholeGame() override { std::filesystem::remove_all(m_dir); }

  /// A new process: a fresh world and the store read back from its file.
  void restart() {
    world.reset();
    test::resetLevelStatics();
    SettingsStore::setShared(SettingsStore::open(m_dir));
    world = std::make_unique<World>(WorldConfig{1, true});
  }
  UiButton* levelButton(int n) {
    SceneObject* o = w().findObject("btnLevel" + std::to_string(n));
    return o ? o->getComponent<UiButton>() : nullptr;
  }

  std::filesystem::path m_dir;
};

TEST_F(WholeGame, FromStartUpThroughTheMenuToAWonLevelAndBackAfterARestart) {
  GLOBAL_VALUE::Diamond(40);
  GLOBAL_VALUE::Volume_Music(0.25f);
  ASSERT_TRUE(loadBuildIndex(w(), 0));
  run(60 * 5 + 30);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  ASSERT_NE(levelButton(1), nullptr);
  EXPECT_EQ(An_Diamond::instance.get()->txtDiamond.get()->text, ": 40");
  levelButton(1)->Click();
  run(45);
  ASSERT_EQ(activeSceneName(w()), "Level1");

  FighterBot bot;
  for (int frame = 0; frame < 60 * 300 && GLOBAL_VALUE::levelReach() < 2; ++frame) {
    run(1);
    bot.tick(w());
  }
  ASSERT_EQ(GLOBAL_VALUE::levelReach(), 2) << "the bot won level 1";
  EXPECT_EQ(eventValues("levelComplete"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(eventCount("gameOver"), 0);
  const int balance = GLOBAL_VALUE::Diamond();
  EXPECT_GE(balance, 40) << "diamonds picked up on the way are added, none lost";

  restart();
  ASSERT_TRUE(loadBuildIndex(w(), 1));
  run(2);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), balance);
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Music(), 0.25f);
  EXPECT_EQ(An_Diamond::instance.get()->txtDiamond.get()->text, An_Diamond::labelFor(balance));
  ASSERT_NE(levelButton(2), nullptr);
  EXPECT_TRUE(levelButton(2)->object().getComponent<UILevelbutton>()->isEnable)
      << "the reached level is open";
  EXPECT_FALSE(levelButton(3)->object().getComponent<UILevelbutton>()->isEnable);
}

TEST_F(WholeGame, ACorruptStoreFileOnStartUpNeverCrashesTheGame) {
  GLOBAL_VALUE::Diamond(12);
  world.reset();
  {
    std::ofstream f(m_dir / SettingsStore::kFileName, std::ios::trunc);
    f << "{\"Diamond\": 12, \"levelReach\": ";  // cut off mid-write
  }
  test::resetLevelStatics();
  SettingsStore::setShared(SettingsStore::open(m_dir));
  world = std::make_unique<World>(WorldConfig{1, true});
  ASSERT_TRUE(loadBuildIndex(w(), 0));
  run(60 * 5 + 30);
  EXPECT_EQ(activeSceneName(w()), "Menu");
  EXPECT_GE(GLOBAL_VALUE::Diamond(), 0);
  EXPECT_NE(levelButton(1), nullptr) << "the first level is always playable";
}

}  // namespace
