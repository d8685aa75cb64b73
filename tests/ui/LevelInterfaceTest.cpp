// The interface in a shipped level: the level canvas and caption are there, the HUD follows the
// fighter, and the hand pointer shows the way once a wave is cleared.

#include <gtest/gtest.h>

#include "combat/HealthSystem.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/app/UrlOpener.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSlider.h"
#include "player/IScreenManager.h"
#include "ui/HandPointer.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

using LevelInterface = test::LevelFixture;

TEST_F(LevelInterface, EveryLevelHasItsCanvasCaptionAndPausePanel) {
  // The levels are loaded one after another into the same world, so the count of one UIManager
  // below also catches a second canvas joining the one kept from the level before.
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    GLOBAL_VALUE::currentLevel(level);
    ASSERT_TRUE(loadScene(w(), "Level" + std::to_string(level)));
    run(3);
    ASSERT_TRUE(UIManager::instance);
    EXPECT_EQ(w().findComponents<UIManager>().size(), 1u);
    // Code that goes through the interface must reach the very same object as code that uses
    // UIManager directly.
    EXPECT_EQ(IScreenManager::instance(), UIManager::instance.get());
    EXPECT_TRUE(Panel_Fly_Controler::instance);
    EXPECT_NE(w().findObject("txtLevel_Canvas"), nullptr) << "the game manager showed the caption";
    EXPECT_NE(UIManager::instance.get()->GetPanel_by_Name("GameOver"), nullptr);
    EXPECT_TRUE(UIManager::instance.get()->btnPickUp.get()) << "the action button is wired";
  }
  // The final screen's rate button opens the store page.
  std::vector<std::string> opened;
  // Records the address instead of opening it, and reports success. The lambda writes to the local
  // `opened`, so it is taken out again right after the click.
  setUrlOpenerForTesting([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  UIManager::instance.get()->ShowMenu("LevelComplete", true);
  SceneObject* complete = UIManager::instance.get()->GetPanel_by_Name("LevelComplete");
  UiButton* rate = nullptr;
  // Looks at direct children of the panel only; a "Rate" button nested deeper would not be found.
  for (Transform* c : complete->transform().children())
    if (c->object().name() == "Rate") rate = c->object().getComponent<UiButton>();
  ASSERT_NE(rate, nullptr);
  rate->Click();
  setUrlOpenerForTesting(nullptr);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.kerbside.game"}));
  // Checked last, so that errors logged by the panel and the button count as well as those from
  // loading.
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(LevelInterface, ClearingAWaveShowsTheHandPointerAndTheFightersBarFollowsABlow) {
  GLOBAL_VALUE::currentLevel(1);
  ASSERT_TRUE(loadScene(w(), "Level1"));
  run(3);
  HandPointer* hand = w().findComponent<HandPointer>();
  ASSERT_NE(hand, nullptr);
  EXPECT_FALSE(hand->HandActive);

  SceneObject* fighter = w().findWithTag("Player");
  ASSERT_NE(fighter, nullptr);
  // A small blow is enough: the slider only has to drop below full, and the fighter must outlive
  // it.
  fighter->getComponent<HealthSystem>()->SubstractHealth(10);
  auto* bar = w().findObject("PlayerBar");
  ASSERT_NE(bar, nullptr);
  UiSlider* slider = bar->getComponentInChildren<UiSlider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_LT(slider->value, 1.0f);

  // Enemies that are not active yet are left alone; the damage is far beyond any health, so one
  // blow each clears those on the street.
  for (SceneObject* e : w().findAllWithTag("Enemy"))
    if (auto* h = e->getComponent<HealthSystem>(); h && e->activeInHierarchy()) h->SubstractHealth(100000);
  // Leaves the wave system time to notice the deaths and open the gate, which must happen before
  // the pointer can be expected.
  runSeconds(3.0);
  ASSERT_GE(eventCount("gateOpened"), 1);
  EXPECT_TRUE(hand->HandActive) << "the wave system's gate-open step activates the pointer";
  runSeconds(1.2);
  EXPECT_GT(hand->t, 0.0f) << "a pulse is running";
}

}  // namespace
