#include <gtest/gtest.h>

#include "game/An_Diamond.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "game/Master.h"
#include "platform/content/SceneLoader.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "testing/HeadlessWorld.h"
#include "ui/UILevelbutton.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

class MenuScene : public test::HeadlessWorld {
 protected:
  MenuScene() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) { Master::reset(); }
  ~MenuScene() override {
    world.reset();
    Master::reset();
    SettingsStore::setShared(std::move(m_previous));
  }
  UiButton* levelButton(int n) {
    SceneObject* o = w().findObject("btnLevel" + std::to_string(n));
    return o ? o->getComponent<UiButton>() : nullptr;
  }

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(MenuScene, ShowsTheWalletAndTheReachedLevelsAndItsButtonsStartTheChosenLevel) {
  GLOBAL_VALUE::Diamond(25);
  GLOBAL_VALUE::levelReach(2);
  ASSERT_TRUE(loadBuildIndex(w(), 1));
  step(2);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  An_Diamond* wallet = An_Diamond::instance.get();
  ASSERT_NE(wallet, nullptr);
  EXPECT_EQ(wallet->txtDiamond.get()->text, ": 25");
  ASSERT_NE(levelButton(1), nullptr);
  ASSERT_NE(levelButton(3), nullptr);
  ASSERT_NE(levelButton(30), nullptr) << "one button per level of the variant";
  EXPECT_EQ(levelButton(31), nullptr);
  EXPECT_EQ(w().findObject("LevelButton"), nullptr) << "the template stays hidden";

  levelButton(3)->Click();  // locked: nothing
  EXPECT_FALSE(SettingsStore::shared().hasKey("currentLevel"));
  levelButton(2)->Click();
  levelButton(2)->Click();
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 2) << "the clone's binding reaches the clone, not the template";
  simulate(0.6);
  step();
  const std::string* scene = Master::instance.get()->myLevelData->levelSceneName(2);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(activeSceneName(w()), *scene);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(MenuScene, TheEndScreensMenuButtonLeadsBackToTheMenu) {
  ASSERT_TRUE(loadScene(w(), "Level1"));
  step(2);
  UIManager* ui = UIManager::instance.get();
  ASSERT_NE(ui, nullptr);
  SceneObject* gameOver = ui->GetPanel_by_Name("GameOver");
  ASSERT_NE(gameOver, nullptr);
  gameOver->setActive(true);
  UiButton* menu = nullptr;
  for (Transform* t : gameOver->transform().children())
    if (t->object().name() == "Menu") menu = t->object().getComponent<UiButton>();
  ASSERT_NE(menu, nullptr);
  w().clock().setTimeScale(0.0f);  // a slow-motion or paused end
  menu->Click();
  simulate(0.4);
  step();
  EXPECT_EQ(activeSceneName(w()), "Menu");
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
  step();
  EXPECT_TRUE(w().findComponents<UIManager>().empty()) << "the level's canvas is gone in the menu";
}

}  // namespace
