/*
 * Checks the ways from one scene to another, the loading screen's progress display and the diamond
 * wallet, using small objects spawned in a headless world. Scene tests press a GoToScene or
 * LevelLoader, let simulated time pass and read the active scene and the count of scene changes.
 * Wallet tests compare the stored balance with the labels, since several wallets can show one
 * balance. Ad requests go to static hooks in AdLinks that the tests set and clear themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/AdLinks.h"
#include "game/An_Diamond.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GoToScene.h"
#include "game/LevelLoader.h"
#include "platform/content/SceneLoader.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class Navigation : public test::HeadlessWorld {
 protected:
  // The callback captures this, so the fixture must outlive the world's use of it; the destructor
  // therefore drops the world before anything else.
  Navigation() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) {
    w().onSceneChanged.push_back([this](World&) { ++sceneChanges; });
  }
  ~Navigation() override {
    world.reset();
    SettingsStore::setShared(std::move(m_previous));
  }
  int sceneChanges = 0;

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(Navigation, ALoadButtonPressedWhilePausedChangesSceneAfterAThirdOfASecondAtTimeScaleOne) {
  auto& go = spawnWith<GoToScene>("Nav");
  EXPECT_EQ(GoToScene::instance.get(), &go);
  w().clock().setTimeScale(0.0f);
  go.loadTheScene(std::string("UiTest"));
  go.loadTheScene(std::string("UiTest"));  // a double click
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
  // 0.25 and then 0.1 seconds bracket the wait of a third of a second: nothing has changed at
  // 0.25, and the new scene is there after 0.35.
  simulate(0.25);
  EXPECT_EQ(sceneChanges, 0);
  simulate(0.1);
  step();
  EXPECT_EQ(activeSceneName(w()), "UiTest");
  EXPECT_EQ(sceneChanges, 1) << "two presses, one load";
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
}

TEST_F(Navigation, LoadsByIndexReloadsAndGoesToTheNextScene) {
  ASSERT_TRUE(loadScene(w(), "UiTest"));
  step();
  const int uiTest = activeSceneBuildIndex(w());
  ASSERT_GT(uiTest, 1);

  spawnWith<GoToScene>("Nav").OnClick_ResetScene();
  simulate(0.4);
  EXPECT_EQ(activeSceneName(w()), "UiTest");
  // One change comes from the loadScene call at the start and one from the reload, which the
  // unchanged scene name alone could not show.
  EXPECT_EQ(sceneChanges, 2) << "the reload replaced the scene";

  // Unlike the timed loads, the next scene is expected after a single frame. UiTest must not be
  // the last scene in the build order.
  spawnWith<GoToScene>("Nav").OnClick_NextScene();
  step();
  EXPECT_EQ(activeSceneBuildIndex(w()), uiTest + 1);

  auto& go = spawnWith<GoToScene>("Nav");
  go.Set_timeScale(0.25f);
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 0.25f);
  go.loadTheScene(1);
  simulate(0.4);
  EXPECT_EQ(activeSceneName(w()), "Menu");
}

TEST_F(Navigation, AnUnknownSceneIsLoggedAndTheButtonsWorkAgain) {
  auto& go = spawnWith<GoToScene>("Nav");
  go.loadTheScene(std::string("NoSuchScene"));
  simulate(0.4);
  EXPECT_FALSE(go.loadPending());
  EXPECT_GE(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  go.loadTheScene(std::string("UiTest"));
  simulate(0.4);
  EXPECT_EQ(activeSceneName(w()), "UiTest");
}

TEST_F(Navigation, ThePopupButtonLogsAndAsksForAnInterstitial) {
  int asked = 0;
  // The hook is static and captures a local by reference, so it has to be cleared before the test
  // returns.
  AdLinks::showNormalAd = [&] { ++asked; };
  spawnWith<GoToScene>("Nav").OnClick_ShowPopup();
  EXPECT_EQ(logs.count("OnClick_ShowPopup"), 1);
  EXPECT_EQ(asked, 1);
  AdLinks::showNormalAd = nullptr;
  w().findComponent<GoToScene>()->OnClick_ShowPopup();
  EXPECT_EQ(logs.count("no ad controller"), 1) << "without ads: one line, nothing else";
}

TEST(LevelLoaderDisplay, ProgressIsScaledToTheEnginesNinetyPercent) {
  struct Case {
    float engine;
    float shown;
    const char* text;
  };
  // The engine's value is divided by 0.9 and held within 0 to 1: 0.45 gives 0.5, and 1.0 stays 1.
  // A third is shown as 34%, so the text rounds up. Not-a-number must give 0.
  for (const Case& c : {Case{0.0f, 0.0f, "0%"}, Case{0.45f, 0.5f, "50%"}, Case{0.9f, 1.0f, "100%"},
                        Case{1.0f, 1.0f, "100%"}, Case{0.3f, 1.0f / 3.0f, "34%"}, Case{-1.0f, 0.0f, "0%"},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0.0f, "0%"}}) {
    const float p = LevelLoader::displayProgress(c.engine);
    EXPECT_NEAR(p, c.shown, 1e-6) << c.engine;
    EXPECT_EQ(LevelLoader::percentText(p), c.text) << c.engine;
  }
}

TEST_F(Navigation, TheLoaderShowsItsScreenAndProgressThenTheSceneReplacesIt) {
  SceneObject& screen = spawn("Loading");
  screen.setActive(false);
  auto& slider = spawnWith<UiSlider>("Slider");
  auto& text = spawnWith<UiText>("Percent");
  auto& loader = spawnWith<LevelLoader>("Loader");
  loader.loadingScreen = &screen;
  loader.slider_progress = &slider;
  loader.txtProgress = &text;
  loader.SceneID_Load = 1;
  step();
  EXPECT_TRUE(screen.activeSelf());
  float seen = 0.0f;
  // The slider is read before each step and its value copied, so nothing touches it once the menu
  // has replaced the scene. The cap of 600 frames ends a load that hangs.
  for (int i = 0; i < 600 && activeSceneName(w()) != "Menu"; ++i) {
    seen = slider.value;
    EXPECT_EQ(text.text, LevelLoader::percentText(slider.value));
    step();
  }
  EXPECT_EQ(activeSceneName(w()), "Menu");
  EXPECT_GT(seen, 0.0f) << "progress was shown before the switch";
}

// [SECTION] The wallet

class Wallet : public Navigation {
 protected:
  An_Diamond& wallet(const char* name) {
    auto& t = spawnWith<UiText>(std::string(name) + "Label");
    auto& d = spawnWith<An_Diamond>(name);
    d.txtDiamond = &t;
    return d;
  }
  static std::string label(An_Diamond& d) { return d.txtDiamond.get()->text; }
};

TEST_F(Wallet, AFreshInstallShowsZeroAndAPurchaseLeavesTheRest) {
  An_Diamond& d = wallet("Wallet");
  step();
  EXPECT_EQ(label(d), ": 0");
  EXPECT_EQ(An_Diamond::instance.get(), &d);
  GLOBAL_VALUE::Diamond(45);
  d.Update_Diamond();
  EXPECT_EQ(label(d), ": 45");
  EXPECT_TRUE(d.Add_Diamond(-30));
  EXPECT_EQ(label(d), ": 15");
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 15);
}

TEST_F(Wallet, ChangesStartFromTheStoreNotFromAStaleCopy) {
  GLOBAL_VALUE::Diamond(20);
  An_Diamond& a = wallet("A");
  An_Diamond& b = wallet("B");
  step();
  // The store goes from 20 to 27, then 22 after a's spending and 25 after b's gain. Working from
  // the 20 first shown, a would have stored 15 and b 23.
  GLOBAL_VALUE::Diamond(GLOBAL_VALUE::Diamond() + 7);  // a pickup writes the store directly
  EXPECT_TRUE(a.Add_Diamond(-5));
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 22) << "the collected diamonds are kept";
  EXPECT_TRUE(b.Add_Diamond(3));
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 25) << "b's older copy did not undo a's spending";
  EXPECT_EQ(label(a), ": 25");
  EXPECT_EQ(label(b), ": 25");
}

TEST_F(Wallet, ASpendBelowZeroIsRefusedAndChangesNothing) {
  GLOBAL_VALUE::Diamond(10);
  An_Diamond& d = wallet("Wallet");
  step();
  EXPECT_FALSE(d.Add_Diamond(-11));
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 10);
  EXPECT_EQ(label(d), ": 10");
  EXPECT_EQ(logs.count("refused"), 1);
  EXPECT_TRUE(d.Add_Diamond(-10));
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 0);
  // The most negative int (a script line can send it): refused, and its warning shows it rightly.
  EXPECT_FALSE(d.Add_Diamond(std::numeric_limits<int>::min()));
  EXPECT_EQ(logs.count("2147483648 diamonds from a balance of 0 refused"), 1) << logs.text();
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 0);
  GLOBAL_VALUE::Diamond(std::numeric_limits<int>::max() - 1);
  // One below the maximum plus 5 is accepted but stops at the largest int.
  EXPECT_TRUE(d.Add_Diamond(5));
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), std::numeric_limits<int>::max()) << "no wrap-around";
}

TEST_F(Wallet, OneRewardAddsOnceHoweverManyWalletsShowIt) {
  GLOBAL_VALUE::Diamond(4);
  An_Diamond& a = wallet("A");
  An_Diamond& b = wallet("B");
  step();
  // The reward is 10, so 4 becomes 14; added once per wallet, it would become 24.
  An_Diamond::GrantReward(w(), GLOBAL_VALUE::DiamondReward);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 14);
  EXPECT_EQ(label(a), ": 14");
  EXPECT_EQ(label(b), ": 14");
}

TEST_F(Wallet, TheVideoButtonsStoreTheRewardCodeOnlyWithAnAdController) {
  An_Diamond& d = wallet("Wallet");
  step();
  AdLinks::showRewardVideo = nullptr;
  d.btn_AddDiamon_Reward();
  EXPECT_FALSE(SettingsStore::shared().hasKey("RewardChoose"));
  int asked = 0;
  AdLinks::showRewardVideo = [&] {
    ++asked;
    return true;
  };
  GLOBAL_VALUE::RewardChoose(0);
  d.btn_AddDiamon_Reward();
  EXPECT_EQ(GLOBAL_VALUE::RewardChoose(), GLOBAL_VALUE::kRewardDiamonds);
  EXPECT_EQ(asked, 1);

  // The victory button finds its offer by this object name and hides it, which is what blocks the
  // second press.
  SceneObject& offer = spawn("imgChoe_MoreDiamond");
  d.btn_AddDiamon_Reward_Victory();
  EXPECT_FALSE(offer.activeSelf()) << "taken once per victory screen";
  EXPECT_EQ(asked, 2);
  d.btn_AddDiamon_Reward_Victory();
  EXPECT_EQ(asked, 2) << "the hidden offer asks for nothing";
  AdLinks::showRewardVideo = nullptr;
}

}  // namespace
