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
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "testing/Taps.h"
#include "ui/CharSelection.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UICharSelectionPortrait.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

// Plays the menu's shop through scripted keys and taps and checks the result on the cards, the
// pop-ups, the stored purchases and the log. The tests set up stored state (bought fighters,
// diamonds, reached level), call openShop, then alternate an input with a wait in game time. A
// fighter is addressed by its card index: card() finds the live portrait in the scene, while
// fighterOf() and cardPriced() read the level data, so these two still work once the shop's scene
// is gone. readData has to run before anything that touches the data; openShop calls it too.
class ShopScene : public test::LevelFixture {
 protected:
  // Loads at most once, so a test may call it before openShop, which calls it again. The helpers
  // that use ASSERT macros return void because those macros contain a plain return.
  void readData() {
    if (!data) data = Content::of(w()).loadData<LevelData>("LevelData");
    ASSERT_TRUE(data);
  }
  void openShop() {
    readData();
    ASSERT_TRUE(loadBuildIndex(w(), 1));
    // The menu gets 1.5 s to settle before Play is tapped; the character screen is then expected
    // within 0.3 s.
    runSeconds(1.5);
    ASSERT_TRUE(test::queueTap(w(), test::findPath(w(), "Menu/Title/Buttons/Play")));
    runSeconds(0.3);
    ASSERT_TRUE(showing("CharacterSelection"));
  }
  // Holds the key for one frame and leaves it up for one, so two calls in a row with the same key
  // are two separate presses. It advances just two frames, so callers that wait for a pop-up to
  // open or close must add their own time.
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
    // Looks at the panel's own switch, not its parents'. A missing manager or panel counts as not
    // showing.
    return panel && panel->activeSelf();
  }
  // Null when the scene has no such button, which is how a test can tell that the shop has been
  // unloaded.
  UICharSelectionPortrait* card(int i) {
    SceneObject* o = w().findObject("btnChar" + std::to_string(i));
    return o ? o->getComponent<UICharSelectionPortrait>() : nullptr;
  }
  /// The shop card of the first fighter with price code `cost` in the active variant; -1 when none.
  int cardPriced(int cost) {
    const Reskin_job* job = data->activeReskinJob();
    // With no active job the loop is skipped and the result is -1. When several cards share a
    // price code, the lowest index wins.
    for (int i = 0; job && i < job->playerListLeng; ++i)
      if (data->shopEntry(i)->shopCost == cost) return i;
    return -1;
  }
  // The prefab name is the key under which Bought and isBought record a fighter, unlike the card's
  // button name, which carries the index.
  std::string fighterOf(int i) { return data->shopCharacter(i)->prefabName(); }
  bool popUp(const char* name) {
    std::string path = "Panels/PopUps/Box/";
    path.append(name);
    SceneObject* o = test::findPath(w(), path);
    // Needs the whole parent chain active, so a pop-up inside a closed box counts as closed.
    return o && o->activeInHierarchy();
  }
  HouseAds& house() { return *Advertisement::house(); }
  /// The text at `path` from a root object; "(none)" when there is no text there.
  std::string textAt(const std::string& path) {
    SceneObject* o = test::findPath(w(), path);
    UiText* t = o ? o->getComponent<UiText>() : nullptr;
    // The "(none)" marker keeps a wrong path apart from a text that is there but empty, which
    // several tests expect.
    return t ? t->text : "(none)";
  }
  /// The buttons a player can reach on the pop-up `name`.
  int buttonsOn(const char* name) {
    int n = 0;
    // The search also returns buttons on inactive objects, hence the check on each; a hidden
    // pop-up counts 0.
    for (UiButton* b :
         test::findPath(w(), std::string("Panels/PopUps/Box/") + name)->getComponentsInChildren<UiButton>())
      n += b->object().activeInHierarchy() ? 1 : 0;
    return n;
  }

  // Shared ownership keeps the data alive across the scene loads within a test.
  std::shared_ptr<LevelData> data;
};

// Walks the row from the free fighter to the video-locked one, then unlocks and chooses that one
// with Return. The cards' Selected flag is the choice; the border colour shows where the keys are,
// and the two part company on a locked card.
TEST_F(ShopScene, TheKeysPassOverALockedFighterKeepTheChoiceAndUnlockItWithReturnAndAVideo) {
  readData();
  // The shipped shop: a free first fighter, a level-locked one beside it, then one priced in
  // diamonds, bought here, and further on a fighter unlocked by a video.
  ASSERT_EQ(data->shopEntry(0)->shopCost, 0);
  ASSERT_LT(data->shopEntry(1)->shopCost, 0);
  ASSERT_GT(data->shopEntry(2)->shopCost, 0);
  const int video = cardPriced(UICharSelectionPortrait::kVideoPrice);
  // Cards 0 to 2 have fixed parts in this test, so the video fighter has to come after them.
  ASSERT_GT(video, 2);
  GLOBAL_VALUE::Bought(fighterOf(2));
  // Everything between card 2 and the video card is bought, so the walk meets no other lock on its
  // way.
  for (int i = 3; i < video; ++i) GLOBAL_VALUE::Bought(fighterOf(i));
  openShop();
  ASSERT_TRUE(card(0)->Selected) << "the pointer's tap and the keys start on the first fighter";

  press("right");
  EXPECT_TRUE(card(0)->Selected) << "onto the locked fighter: the choice stays";
  EXPECT_FALSE(card(1)->Selected);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), card(0)->PlayerPrefab.get());
  EXPECT_EQ(card(1)->Border.get()->color, card(1)->BorderColorOver) << "its frame shows the keys are on it";
  ASSERT_TRUE(queueScriptCommand("axis \"Joypad Left-Right\" 1", nullptr));  // the pad's stick, one push
  // Four frames of a held stick must count as a single step: the choice lands on card 2 and goes
  // no further.
  run(4);
  ASSERT_TRUE(queueScriptCommand("axis \"Joypad Left-Right\" off", nullptr));
  run(1);
  EXPECT_TRUE(card(2)->Selected) << "past it to the bought fighter";
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), card(2)->PlayerPrefab.get());
  EXPECT_EQ(card(1)->Border.get()->color, card(1)->BorderColorDefault);
  // One press for each card after 2. With the video card at 5, three presses choose 3 and 4 and
  // then rest on 5, leaving 4 chosen.
  for (int i = 3; i <= video; ++i) press("right");
  ASSERT_TRUE(card(video - 1)->Selected);
  ASSERT_EQ(card(video)->lockStatus, LockStatus::Lock_Ads);

  press("return");
  EXPECT_TRUE(popUp("CharAds")) << "Return on the locked fighter opens its video pop-up";
  EXPECT_TRUE(showing("CharacterSelection")) << "and does not continue";
  // The stored button name is what the reward later uses to find the fighter to unlock.
  EXPECT_EQ(GLOBAL_VALUE::currentCharName_shop(), "btnChar" + std::to_string(video));
  EXPECT_EQ(house().showing(), nullptr) << "the press that opened the pop-up does not confirm it";
  runSeconds(0.7);
  press("return");  // WATCH
  ASSERT_NE(house().showing(), nullptr);
  // Return, left and c are sent while the video shows; afterwards the screen, the choice and the
  // video must all be unchanged.
  press("return");
  press("left");
  press("c");
  EXPECT_TRUE(showing("CharacterSelection")) << "the keys do nothing behind the video";
  EXPECT_TRUE(card(video - 1)->Selected);
  EXPECT_NE(house().showing(), nullptr) << "confirming does not skip the video";
  runSeconds(5.0);
  ASSERT_EQ(house().showing(), nullptr);
  // The reward is granted some time after the video closes, so the unlock is checked after a
  // further second.
  runSeconds(1.0);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighterOf(video)));
  EXPECT_EQ(card(video)->lockStatus, LockStatus::noLock);
  press("return");
  EXPECT_TRUE(card(video)->Selected) << "Return chooses the fighter it unlocked";
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), card(video)->PlayerPrefab.get());
  // The first Return moved the choice to the unlocked card; this second one, on a card already
  // chosen, continues to the levels.
  press("return");
  EXPECT_TRUE(showing("LevelSelection"));
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

// Covers the two locks that need no video. The keys stay on their card while a pop-up is open, so
// after the level pop-up closes one more press to the right reaches card 2.
TEST_F(ShopScene, ReturnOnALockedFighterOpensItsLevelOrDiamondPopUpAndReturnThereConfirmsIt) {
  readData();
  const int price = data->shopEntry(2)->shopCost;
  ASSERT_LT(data->shopEntry(1)->shopCost, 0);
  ASSERT_GT(price, 0);
  // A price equal to the video code would make card 2 a video lock and open the other pop-up.
  ASSERT_NE(price, UICharSelectionPortrait::kVideoPrice);
  // The 7 spare diamonds show that exactly the price is taken: price + 7 - price leaves 7.
  GLOBAL_VALUE::Diamond(price + 7);
  openShop();
  ASSERT_TRUE(card(0)->Selected);
  press("right");
  ASSERT_EQ(card(1)->lockStatus, LockStatus::Lock_level);
  press("return");
  EXPECT_TRUE(popUp("CharLevel")) << "the level it opens at";
  EXPECT_EQ(textAt("Panels/PopUps/Box/Name"), data->shopCharacter(1)->displayName()) << "and whose it is";
  runSeconds(0.7);
  press("return");  // OK
  runSeconds(0.7);
  EXPECT_FALSE(popUp("CharLevel"));
  EXPECT_TRUE(card(0)->Selected) << "the choice outlived the pop-up";
  press("right");
  ASSERT_EQ(card(2)->lockStatus, LockStatus::Lock_Diamonds);
  press("return");
  ASSERT_TRUE(popUp("CharDiamond"));
  EXPECT_EQ(textAt("Panels/PopUps/Box/Name"), data->shopCharacter(2)->displayName());
  runSeconds(0.7);
  press("return");  // BUY
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 7);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighterOf(2)));
  EXPECT_EQ(card(2)->lockStatus, LockStatus::noLock);
  runSeconds(0.7);
  // Buying unlocks the card without choosing it; the choice moves with the next Return.
  EXPECT_TRUE(card(0)->Selected);
  press("return");
  EXPECT_TRUE(card(2)->Selected) << "Return chooses the fighter just bought";
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), card(2)->PlayerPrefab.get());
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

// Leaves the character screen in the gap between the video's end and its reward, so the unlock has
// to reach a card that is hidden by then.
TEST_F(ShopScene, AWatchedUnlockVideoUnlocksItsFighterWhenTheShopWasLeftDuringTheRewardsWait) {
  openShop();
  const int video = cardPriced(UICharSelectionPortrait::kVideoPrice);
  ASSERT_GE(video, 0);
  // Held as a Ref so the test can ask again after leaving the screen whether the card still
  // exists; it must be hidden, not destroyed.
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
  // Stops on the first frame without the video, at most 360 frames on, because the steps below are
  // timed from that moment.
  for (int frame = 0; frame < 60 * 6 && house().showing(); ++frame) run(1);
  ASSERT_EQ(house().showing(), nullptr);
  runSeconds(0.45);                         // the pop-up's leaving stood still under the video; it ends now
  tap("Menu/CharacterSelection/Continue");  // still within the reward's wait
  ASSERT_TRUE(showing("LevelSelection"));
  // 0.45 s plus the tap's 0.3 s have passed since the video closed, and the reward must still be
  // pending at 0.75 s. The next check comes at 1.75 s.
  EXPECT_FALSE(GLOBAL_VALUE::isBought(fighterOf(video)));
  runSeconds(1.0);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighterOf(video))) << "the video unlocked its fighter";
  ASSERT_TRUE(locked);
  EXPECT_FALSE(locked->object().activeInHierarchy());
  EXPECT_EQ(locked->lockStatus, LockStatus::noLock) << "the hidden card shows it at once";
  // A single entry in the list means the reward was granted once, not again for the hidden card.
  EXPECT_EQ(eventValues("rewardGranted"), (std::vector<std::string>{"1"}));
  EXPECT_FALSE(logs.contains("nothing granted"));
}

// Calls GrantReward directly with no shop in the scene, so the fighter has to be found from the
// stored button name and the level data alone.
TEST_F(ShopScene, AnUnlockRewardWithTheShopGoneStoresTheFighterOfTheStoredButton) {
  openShop();
  const int video = cardPriced(UICharSelectionPortrait::kVideoPrice);
  ASSERT_GE(video, 0);
  const std::string fighter = fighterOf(video);
  ASSERT_TRUE(loadScene(w(), "Level1"));  // the menu, and its shop, are gone
  run(3);
  ASSERT_EQ(card(video), nullptr);
  // Names that stand for no shop fighter grant nothing, with one line each.
  // A stored name is outside input: its control bytes never reach the log as they are.
  const std::string withEscape = std::string("btnChar\x1b[2J") + std::string(300, 'x');
  // The names fail in different ways: an index past the list, a negative one, digits followed by a
  // letter, no digits, another prefix, and a long name with a control byte.
  for (const std::string& button :
       {std::string("btnChar99"), std::string("btnChar-1"), std::string("btnChar3x"), std::string("btnChar"),
        std::string("Hero"), std::string(), withEscape}) {
    GLOBAL_VALUE::currentCharName_shop(button);
    AdsManager::instance->GrantReward(GLOBAL_VALUE::kRewardUnlockFighter);
    EXPECT_FALSE(GLOBAL_VALUE::isBought(fighter)) << button;
  }
  // Seven names, seven lines: a refusal is neither silent nor reported twice.
  EXPECT_EQ(logs.count("to unlock; nothing granted"), 7);
  EXPECT_FALSE(logs.contains("\x1b")) << "the escape byte reached the log";
  EXPECT_FALSE(logs.contains(std::string(300, 'x'))) << "a long stored name is cut short";
  GLOBAL_VALUE::currentCharName_shop("btnChar" + std::to_string(video));
  // The same call with a valid name does grant, so the refusals above came from the names and not
  // from the missing shop.
  AdsManager::instance->GrantReward(GLOBAL_VALUE::kRewardUnlockFighter);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighter));
}

// Opens the three kinds of unlock pop-up in one shop session. They share one Name text in the box,
// so a name left from the previous round would show up as a mismatch.
TEST_F(ShopScene, EachUnlockPopUpNamesItsFighterWithThePriceAndItsIcon) {
  // Has to come before the table of cases, which reads two of its price codes from the data.
  readData();
  struct Case {
    int cost;  // a price code of the shipped shop; 0 stands for "a level lock"
    const char* popUp;
    const char* icon;
    const char* lockButton;
  };
  const Case cases[] = {{UICharSelectionPortrait::kVideoPrice, "CharAds", "IconPlay", "Video"},
                        {data->shopEntry(2)->shopCost, "CharDiamond", "IconDiamond", "Diamond"},
                        {data->shopEntry(1)->shopCost, "CharLevel", "IconLock", "Level"}};
  openShop();
  for (const Case& c : cases) {
    // Looked up by price code, and the expected name below is taken from the same index, so the
    // two cannot drift apart.
    const int i = cardPriced(c.cost);
    ASSERT_GE(i, 0) << c.popUp;
    tap(card(i)->object().findChild(c.lockButton), 0.8);
    ASSERT_TRUE(popUp(c.popUp)) << c.popUp;
    const std::string name = data->shopCharacter(i)->displayName();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(textAt("Panels/PopUps/Box/Name"), name) << c.popUp;
    SceneObject* icon = test::findPath(w(), std::string("Panels/PopUps/Box/") + c.popUp + "/Icon");
    ASSERT_NE(icon, nullptr) << c.popUp;
    EXPECT_TRUE(icon->activeInHierarchy());
    EXPECT_EQ(icon->getComponent<UiImage>()->sprite, c.icon) << c.popUp;
    const std::string line = textAt(std::string("Panels/PopUps/Box/") + c.popUp + "/Text");
    // The video code is tested first because it is a marker, not an amount. Otherwise the sign
    // decides: 30 reads "30", and -5 reads "Level 5".
    if (c.cost == UICharSelectionPortrait::kVideoPrice)
      EXPECT_EQ(line, "Watch one video");
    else if (c.cost > 0)
      EXPECT_EQ(line, std::to_string(c.cost));
    else
      EXPECT_EQ(line, "Level " + std::to_string(-c.cost));
    // The level pop-up is dismissed by its action button; the other two are left with Close so
    // that nothing is bought or watched.
    tap(std::string("Panels/PopUps/Box/") + c.popUp + (c.cost < 0 ? "/Action" : "/Close"), 0.8);
    EXPECT_FALSE(popUp(c.popUp)) << c.popUp;
  }
  // The diamonds pop-up is about no fighter.
  tap("Menu/Wallet/More", 0.8);
  ASSERT_TRUE(popUp("DiamondAds"));
  // The name of the fighter shown in the last round must have been cleared from the shared box.
  EXPECT_EQ(textAt("Panels/PopUps/Box/Name"), "");
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

// Goes through a refusal by tap and by Return, then a purchase, watching the note, the balance and
// the lock at each stage.
TEST_F(ShopScene, BuyingWithTooFewDiamondsSaysHowManyAreMissingAndTheLineGoesWithThePopUp) {
  readData();
  const int price = data->shopEntry(2)->shopCost;
  // Keeps the starting balance above zero, so the note must show the difference and not the full
  // price.
  ASSERT_GT(price, 7);
  // With an argument Diamond sets the balance, it does not add to it. At a price of 30 the player
  // holds 23, and the note asks for 7 more.
  GLOBAL_VALUE::Diamond(price - 7);
  openShop();
  tap(card(2)->object().findChild("Diamond"), 0.8);
  ASSERT_TRUE(popUp("CharDiamond"));
  EXPECT_EQ(textAt("Panels/PopUps/Box/CharDiamond/Note"), "") << "nothing refused yet";
  tap("Panels/PopUps/Box/CharDiamond/Action");  // BUY
  EXPECT_TRUE(popUp("CharDiamond")) << "the pop-up stays";
  EXPECT_EQ(textAt("Panels/PopUps/Box/CharDiamond/Note"), "NOT ENOUGH DIAMONDS: 7 MORE NEEDED");
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), price - 7) << "nothing spent";
  EXPECT_EQ(card(2)->lockStatus, LockStatus::Lock_Diamonds);
  // Return on the pop-up is BUY as well: the same refusal, said again.
  press("return");
  EXPECT_EQ(textAt("Panels/PopUps/Box/CharDiamond/Note"), "NOT ENOUGH DIAMONDS: 7 MORE NEEDED");
  tap("Panels/PopUps/Box/CharDiamond/Close", 0.8);
  ASSERT_FALSE(popUp("CharDiamond"));

  // With the balance topped up the pop-up opens clean and the purchase goes through.
  GLOBAL_VALUE::Diamond(price);
  tap(card(2)->object().findChild("Diamond"), 0.8);
  ASSERT_TRUE(popUp("CharDiamond"));
  EXPECT_EQ(textAt("Panels/PopUps/Box/CharDiamond/Note"), "") << "the earlier refusal is gone";
  tap("Panels/PopUps/Box/CharDiamond/Action");
  // A balance equal to the price is enough, and it is spent down to 0.
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 0);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(fighterOf(2)));
  EXPECT_EQ(textAt("Panels/PopUps/Box/CharDiamond/Note"), "");
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

// Opens the same level pop-up three times and closes it a different way each time; a way that
// failed to close it would also disturb the next round.
TEST_F(ShopScene, TheLockedPopUpHasOneButtonThatTheTapReturnAndEscapeAllClose) {
  readData();
  ASSERT_LT(data->shopEntry(1)->shopCost, 0);
  openShop();
  for (const char* how : {"tap", "return", "escape"}) {
    tap(card(1)->object().findChild("Level"), 0.8);
    ASSERT_TRUE(popUp("CharLevel")) << how;
    EXPECT_EQ(buttonsOn("CharLevel"), 1) << "one way out, not two doing the same";
    // Compared as a std::string, since == on two char pointers would compare addresses.
    if (std::string(how) == "tap")
      tap("Panels/PopUps/Box/CharLevel/Action", 0.8);
    else
      press(how);
    // press runs two frames, so this wait gives the pop-up time to leave after a key.
    runSeconds(0.8);
    EXPECT_FALSE(popUp("CharLevel")) << how;
    EXPECT_TRUE(showing("CharacterSelection")) << how;
  }
  // The pop-ups that offer a choice keep theirs: the action and CLOSE.
  EXPECT_EQ(buttonsOn("CharDiamond"), 0) << "hidden";
  tap(card(2)->object().findChild("Diamond"), 0.8);
  EXPECT_EQ(buttonsOn("CharDiamond"), 2);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

// Compares every tile with the reached level: up to 4 a tile shows its number, above that the hint
// takes the number's place.
TEST_F(ShopScene, ALockedLevelTileSaysWhichLevelToWin) {
  readData();
  // Stored before the shop opens, so the level screen is shown with this progress already in
  // place.
  GLOBAL_VALUE::levelReach(4);
  openShop();
  tap("Menu/CharacterSelection/Continue");
  ASSERT_TRUE(showing("LevelSelection"));
  runSeconds(0.5);
  const int total = data->activeReskinJob()->myReskin_Job_Setting.NumberLevel;
  // Guarantees at least two locked tiles, so the hint is seen to change with the tile: 5 says "WIN
  // LEVEL 4" and 6 says "WIN LEVEL 5".
  ASSERT_GE(total, 6);
  for (int level = 1; level <= total; ++level) {
    const std::string tile = "btnLevel" + std::to_string(level);
    SceneObject* o = w().findObject(tile);
    ASSERT_NE(o, nullptr) << tile;
    // The hint object exists on open tiles too, inactive and with an empty text, so it must be
    // found on all of them.
    SceneObject* unlock = o->findChild("Lock/Unlock");
    ASSERT_NE(unlock, nullptr) << tile;
    const bool locked = level > 4;
    EXPECT_EQ(unlock->activeInHierarchy(), locked) << tile;
    EXPECT_EQ(unlock->getComponent<UiText>()->text, locked ? "WIN LEVEL " + std::to_string(level - 1) : "")
        << tile;
    EXPECT_EQ(o->findChild("Label")->getComponent<UiText>()->text, locked ? "" : std::to_string(level))
        << tile;
  }
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

}  // namespace
