// The shop of the shipped menu, played with keys and taps: the keys pass over locked fighters without
// losing the choice and open a locked one's way to unlock; a watched unlock video unlocks its fighter
// however the shop was left meanwhile; the keys do nothing behind the video.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/GLOBAL_VALUE.h"
#include "game/GlobalPlayerData.h"
#include "game/LevelData.h"
#include "game/LevelFixture.h"
#include "platform/ads/HouseAds.h"
#include "platform/content/Content.h"
#include "platform/input/InputScript.h"
#include "platform/ui/UiImage.h"
#include "testing/Taps.h"
#include "ui/CharSelection.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UICharSelectionPortrait.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

class ShopScene : public test::LevelFixture {
 protected:
  void readData() {
    if (!data) data = Content::of(w()).loadData<LevelData>("LevelData");
    ASSERT_TRUE(data);
  }
  void openShop() {
    readData();
    ASSERT_TRUE(loadBuildIndex(w(), 1));
    runSeconds(1.5);
    ASSERT_TRUE(test::queueTap(w(), test::findPath(w(), "Menu/Title/Buttons/Play")));
    runSeconds(0.3);
    ASSERT_TRUE(showing("CharacterSelection"));
  }
  void press(const std::string& key) {
    ASSERT_TRUE(queueScriptCommand("key down " + key, nullptr)) << key;
    run(1);
    ASSERT_TRUE(queueScriptCommand("key up " + key, nullptr)) << key;
    run(1);
  }
  void tap(SceneObject* o, double seconds = 0.3) {
    ASSERT_TRUE(test::queueTap(w(), o));
    runSeconds(seconds);
  }
  void tap(const std::string& path, double seconds = 0.3) { tap(test::findPath(w(), path), seconds); }
  bool showing(const std::string& screen) {
    UIManager* ui = UIManager::instance.get();
    SceneObject* panel = ui ? ui->GetPanel_by_Name(screen) : nullptr;
    return panel && panel->activeSelf();
  }
  UICharSelectionPortrait* card(int i) {
    SceneObject* o = w().findObject("btnChar" + std::to_string(i));
    return o ? o->getComponent<UICharSelectionPortrait>() : nullptr;
  }
  /// The shop card of the first fighter with price code `cost` in the active variant; -1 when none.
  int cardPriced(int cost) {
    const Reskin_job* job = data->activeReskinJob();
    for (int i = 0; job && i < job->playerListLeng; ++i)
      if (data->shopEntry(i)->shopCost == cost) return i;
    return -1;
  }
  std::string fighterOf(int i) { return data->shopCharacter(i)->prefabName(); }
  bool popUp(const char* name) {
    std::string path = "Panels/PopUps/Box/";
    path.append(name);
    SceneObject* o = test::findPath(w(), path);
    return o && o->activeInHierarchy();
  }
  HouseAds& house() { return *Advertisement::house(); }

  std::shared_ptr<LevelData> data;
};

TEST_F(ShopScene, TheKeysPassOverALockedFighterKeepTheChoiceAndUnlockItWithReturnAndAVideo) {
  readData();
  // The shipped shop: a free first fighter, a level-locked one beside it, then one priced in
  // diamonds, bought here, and further on a fighter unlocked by a video.
  ASSERT_EQ(data->shopEntry(0)->shopCost, 0);
  ASSERT_LT(data->shopEntry(1)->shopCost, 0);
  ASSERT_GT(data->shopEntry(2)->shopCost, 0);
  const int video = cardPriced(UICharSelectionPortrait::kVideoPrice);
  ASSERT_GT(video, 2);
  GLOBAL_VALUE::Bought(fighterOf(2));
  for (int i = 3; i < video; ++i) GLOBAL_VALUE::Bought(fighterOf(i));
  openShop();
  ASSERT_TRUE(card(0)->Selected) << "the pointer's tap and the keys start on the first fighter";

  press("right");
  EXPECT_TRUE(card(0)->Selected) << "onto the locked fighter: the choice stays";
  EXPECT_FALSE(card(1)->Selected);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), card(0)->PlayerPrefab.get());
  EXPECT_EQ(card(1)->Border.get()->color, card(1)->BorderColorOver) << "its frame shows the keys are on it";
  ASSERT_TRUE(queueScriptCommand("axis \"Joypad Left-Right\" 1", nullptr));  // the pad's stick, one push
  run(4);
  ASSERT_TRUE(queueScriptCommand("axis \"Joypad Left-Right\" off", nullptr));
  run(1);
  EXPECT_TRUE(card(2)->Selected) << "past it to the bought fighter";
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), card(2)->PlayerPrefab.get());
  EXPECT_EQ(card(1)->Border.get()->color, card(1)->BorderColorDefault);
  for (int i = 3; i <= video; ++i) press("right");
  ASSERT_TRUE(card(video - 1)->Selected);
  ASSERT_EQ(card(video)->lockStatus, LockStatus::Lock_Ads);

  press("return");
  EXPECT_TRUE(popUp("CharAds")) << "Return on the locked fighter opens its video pop-up";
  EXPECT_TRUE(showing("CharacterSelection")) << "and does not continue";
  EXPECT_EQ(GLOBAL_VALUE::currentCharName_shop(), "btnChar" + std::to_string(video));
  EXPECT_EQ(house().showing(), nullptr) << "the press that opened the pop-up does not confirm it";
  runSeconds(0.7);
  press("return");  // WATCH
  ASSERT_NE(house().showing(), nullptr);
  press("return");
  press("left");
  press("c");
  EXPECT_TRUE(showing("CharacterSelection")) << "the keys do nothing behind the video";
  EXPECT_TRUE(card(video - 1)->Selected);
  EXPECT_NE(house().showing(), nullptr) << "confirming does not skip the video";
  runSeconds(5.0);
  ASSERT_EQ(house().showing(), nullptr);
  runSeconds(1.0);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighterOf(video)));
  EXPECT_EQ(card(video)->lockStatus, LockStatus::noLock);
  press("return");
  EXPECT_TRUE(card(video)->Selected) << "Return chooses the fighter it unlocked";
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), card(video)->PlayerPrefab.get());
  press("return");
  EXPECT_TRUE(showing("LevelSelection"));
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(ShopScene, ReturnOnALockedFighterOpensItsLevelOrDiamondPopUpAndReturnThereConfirmsIt) {
  readData();
  const int price = data->shopEntry(2)->shopCost;
  ASSERT_LT(data->shopEntry(1)->shopCost, 0);
  ASSERT_GT(price, 0);
  ASSERT_NE(price, UICharSelectionPortrait::kVideoPrice);
  GLOBAL_VALUE::Diamond(price + 7);
  openShop();
  ASSERT_TRUE(card(0)->Selected);
  press("right");
  ASSERT_EQ(card(1)->lockStatus, LockStatus::Lock_level);
  press("return");
  EXPECT_TRUE(popUp("CharLevel")) << "the level it opens at";
  runSeconds(0.7);
  press("return");  // OK
  runSeconds(0.7);
  EXPECT_FALSE(popUp("CharLevel"));
  EXPECT_TRUE(card(0)->Selected) << "the choice outlived the pop-up";
  press("right");
  ASSERT_EQ(card(2)->lockStatus, LockStatus::Lock_Diamonds);
  press("return");
  ASSERT_TRUE(popUp("CharDiamond"));
  runSeconds(0.7);
  press("return");  // BUY
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 7);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighterOf(2)));
  EXPECT_EQ(card(2)->lockStatus, LockStatus::noLock);
  runSeconds(0.7);
  EXPECT_TRUE(card(0)->Selected);
  press("return");
  EXPECT_TRUE(card(2)->Selected) << "Return chooses the fighter just bought";
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), card(2)->PlayerPrefab.get());
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(ShopScene, AWatchedUnlockVideoUnlocksItsFighterWhenTheShopWasLeftDuringTheRewardsWait) {
  openShop();
  const int video = cardPriced(UICharSelectionPortrait::kVideoPrice);
  ASSERT_GE(video, 0);
  const Ref<UICharSelectionPortrait> locked = card(video);
  ASSERT_TRUE(locked);
  tap(locked->object().findChild("Video"), 0.8);
  ASSERT_TRUE(popUp("CharAds"));
  tap("Panels/PopUps/Box/CharAds/Action", 0.5);
  ASSERT_NE(house().showing(), nullptr);
  press("return");  // the keys are the video's: the shop does not continue behind it
  press("return");
  EXPECT_TRUE(showing("CharacterSelection"));
  EXPECT_FALSE(showing("LevelSelection"));
  for (int frame = 0; frame < 60 * 6 && house().showing(); ++frame) run(1);
  ASSERT_EQ(house().showing(), nullptr);
  runSeconds(0.45);                         // the pop-up's leaving stood still under the video; it ends now
  tap("Menu/CharacterSelection/Continue");  // still within the reward's wait
  ASSERT_TRUE(showing("LevelSelection"));
  EXPECT_FALSE(GLOBAL_VALUE::isBought(fighterOf(video)));
  runSeconds(1.0);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighterOf(video))) << "the video unlocked its fighter";
  ASSERT_TRUE(locked);
  EXPECT_FALSE(locked->object().activeInHierarchy());
  EXPECT_EQ(locked->lockStatus, LockStatus::noLock) << "the hidden card shows it at once";
  EXPECT_EQ(eventValues("rewardGranted"), (std::vector<std::string>{"1"}));
  EXPECT_FALSE(logs.contains("nothing granted"));
}

TEST_F(ShopScene, AnUnlockRewardWithTheShopGoneStoresTheFighterOfTheStoredButton) {
  openShop();
  const int video = cardPriced(UICharSelectionPortrait::kVideoPrice);
  ASSERT_GE(video, 0);
  const std::string fighter = fighterOf(video);
  ASSERT_TRUE(loadScene(w(), "Level1"));  // the menu, and its shop, are gone
  run(3);
  ASSERT_EQ(card(video), nullptr);
  // Names that stand for no shop fighter grant nothing, with one line each.
  for (const char* button : {"btnChar99", "btnChar-1", "btnChar3x", "btnChar", "Hero", ""}) {
    GLOBAL_VALUE::currentCharName_shop(button);
    AdsManager::instance->GrantReward(GLOBAL_VALUE::kRewardUnlockFighter);
    EXPECT_FALSE(GLOBAL_VALUE::isBought(fighter)) << button;
  }
  EXPECT_EQ(logs.count("to unlock; nothing granted"), 6);
  GLOBAL_VALUE::currentCharName_shop("btnChar" + std::to_string(video));
  AdsManager::instance->GrantReward(GLOBAL_VALUE::kRewardUnlockFighter);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighter));
}

}  // namespace
