/*
 * Checks how fighters are locked, bought and chosen on the selection screen. Each test adds
 * fighter buttons to a headless world, clicks them or sends direction input, and reads back the
 * buttons, the wallet and the stored values. A purchase takes two calls: the button's click notes
 * which fighter is meant, and the pop-up controller's unlock pays for it. Balance, purchases and
 * the chosen fighter are process-wide state, so the fixture swaps the settings store and resets
 * the player data around each test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/An_Diamond.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GlobalPlayerData.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/TempDir.h"
#include "platform/ui/UiText.h"
#include "testing/HeadlessWorld.h"
#include "ui/CharSelection.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UICharSelectionPortrait.h"

using namespace kb;

namespace {

/// Fighter buttons with their lock controls under a selection screen, and the pop-up controller.
class Shop : public test::HeadlessWorld {
 protected:
  Shop() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) {
    GlobalPlayerData::reset();
    screen = &spawnWith<CharSelection>("CharacterSelection");
    screen->ContinueButton = &spawn("Continue");
    screen->ContinueButton.get()->setActive(false);  // as its enable does once it is set
    panels = &spawnWith<Panel_Fly_Controler>("Panels");
  }
  // The world goes first, while the test's store is still the shared one, so components being torn
  // down cannot touch the store that is put back last.
  ~Shop() override {
    world.reset();
    GlobalPlayerData::reset();
    SettingsStore::setShared(std::move(m_previous));
  }
  // The button object is named btnChar0, btnChar1 and so on, while the given name goes to the
  // fighter prototype; purchases are recorded under that second name.
  UICharSelectionPortrait& fighter(const std::string& name, int cost) {
    SceneObject& b = spawn("btnChar" + std::to_string(count++), &screen->transform());
    auto* p = b.addComponent<UICharSelectionPortrait>();
    p->PlayerPrefab = &w().createPrototype(name);
    p->imgLock = &spawn("Lock", &b.transform());
    p->btnViewAds = &spawn("Video", &b.transform());
    p->btnDiamond = &spawn("Diamond", &b.transform());
    p->btnLevel = &spawn("Level", &b.transform());
    p->txtDiamond = &spawnWith<UiText>("Price", &b.transform());
    p->txtLevel = &spawnWith<UiText>("LevelNo", &b.transform());
    p->myShopCost = cost;
    // ShowLock must come last: it works out the lock from the cost, the purchases and the reached
    // level as they are now, and switches the controls set above. Tests therefore store those
    // values before calling this.
    p->ShowLock();
    return *p;
  }

  CharSelection* screen = nullptr;
  Panel_Fly_Controler* panels = nullptr;
  int count = 0;

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(Shop, TheLockFollowsThePriceCodeThePurchasesAndTheReachedLevel) {
  struct Case {
    int cost;
    int reach;
    int diamonds;
    bool bought;
    LockStatus lock;
    const char* label;  // of the shown lock button
  };
  // A cost of 0 is free, 999 asks for a video however many diamonds there are, 30 is a diamond
  // price, and a negative cost is a level to get past: -5 stays locked at reach 5 and opens at 6.
  // The smallest int has no positive counterpart in int, so its label needs a wider type.
  for (const Case& c :
       {Case{0, 1, 0, false, LockStatus::noLock, ""}, Case{999, 1, 5000, false, LockStatus::Lock_Ads, ""},
        Case{999, 1, 0, true, LockStatus::noLock, ""}, Case{30, 1, 0, false, LockStatus::Lock_Diamonds, "30"},
        Case{-5, 1, 0, false, LockStatus::Lock_level, "5"},
        Case{-5, 5, 0, false, LockStatus::Lock_level, "5"}, Case{-5, 6, 0, false, LockStatus::noLock, ""},
        Case{std::numeric_limits<int>::min(), 9, 0, false, LockStatus::Lock_level, "2147483648"}}) {
    // Wiped before the case's own values go in, so no purchase or balance carries over from the
    // case before.
    SettingsStore::shared().deleteAll();
    GLOBAL_VALUE::levelReach(c.reach);
    GLOBAL_VALUE::Diamond(c.diamonds);
    const std::string name = "Hero" + std::to_string(count);
    if (c.bought) GLOBAL_VALUE::Bought(name);
    auto& p = fighter(name, c.cost);
    const std::string what = "cost " + std::to_string(c.cost) + " reach " + std::to_string(c.reach);
    EXPECT_EQ(p.lockStatus, c.lock) << what;
    EXPECT_EQ(p.isEnable, c.lock == LockStatus::noLock) << what;
    EXPECT_EQ(p.imgLock.get()->activeSelf(), c.lock != LockStatus::noLock) << what;
    EXPECT_EQ(p.btnViewAds.get()->activeSelf(), c.lock == LockStatus::Lock_Ads) << what;
    EXPECT_EQ(p.btnDiamond.get()->activeSelf(), c.lock == LockStatus::Lock_Diamonds) << what;
    EXPECT_EQ(p.btnLevel.get()->activeSelf(), c.lock == LockStatus::Lock_level) << what;
    if (c.lock == LockStatus::Lock_Diamonds) {
      EXPECT_EQ(p.txtDiamond.get()->text, c.label);
    }
    if (c.lock == LockStatus::Lock_level) {
      EXPECT_EQ(p.txtLevel.get()->text, c.label);
    }
  }
}

TEST_F(Shop, BuyingForDiamondsSpendsOnceUnlocksAndIsRefusedWhenShort) {
  auto& walletText = spawnWith<UiText>("WalletText");
  auto& wallet = spawnWith<An_Diamond>("Wallet");
  wallet.txtDiamond = &walletText;
  GLOBAL_VALUE::Diamond(45);
  auto& p = fighter("Brawler", 30);
  step();
  p.btnDiamondClick();
  EXPECT_EQ(GLOBAL_VALUE::currentCharName_shop(), p.object().name());
  panels->btnCharDiamond_unlock();
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 15);
  // No frame runs after the purchase, so the wallet text has to be refreshed within the unlock
  // call itself.
  EXPECT_EQ(walletText.text, ": 15");
  EXPECT_TRUE(GLOBAL_VALUE::isBought("Brawler"));
  EXPECT_EQ(p.lockStatus, LockStatus::noLock);

  auto& dear = fighter("Champion", 40);
  dear.btnDiamondClick();
  panels->btnCharDiamond_unlock();
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 15) << "short: nothing spent";
  EXPECT_FALSE(GLOBAL_VALUE::isBought("Champion"));
  EXPECT_EQ(dear.lockStatus, LockStatus::Lock_Diamonds);
}

TEST_F(Shop, ClickingSelectsOneAvailableFighterAndTheArrowsWalkTheButtons) {
  auto& a = fighter("Hero", 0);
  auto& b = fighter("Brawler", 0);
  auto& locked = fighter("Champion", 999);
  auto& beyond = fighter("Mei", 0);
  step();
  // Called once all four buttons exist, as the arrows walk the collected list: indices 0, 1 and 3
  // are free, 2 is locked.
  screen->collectPortraits();
  locked.OnClick();
  EXPECT_FALSE(locked.Selected);
  EXPECT_FALSE(screen->ContinueButton.get()->activeSelf());
  a.OnClick();
  EXPECT_TRUE(a.Selected);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), a.PlayerPrefab.get());
  EXPECT_TRUE(screen->ContinueButton.get()->activeSelf());
  screen->InputEvent({-1, 0});
  EXPECT_TRUE(a.Selected) << "left of the first changes nothing";
  // Back to the centre: a direction counts once and must be released before it counts again.
  screen->InputEvent({0, 0});
  screen->InputEvent({1, 0});
  screen->InputEvent({1, 0});  // held: one step
  EXPECT_FALSE(a.Selected);
  EXPECT_TRUE(b.Selected);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), b.PlayerPrefab.get());
  screen->InputEvent({0, 0});
  screen->InputEvent({1, 0});
  EXPECT_TRUE(b.Selected) << "onto a locked neighbour: the choice stays";
  EXPECT_FALSE(locked.Selected);
  EXPECT_EQ(screen->focusedIndex(), 2) << "the keys are on the locked fighter";
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), b.PlayerPrefab.get());
  screen->InputEvent({0, 0});
  screen->InputEvent({1, 0});
  EXPECT_TRUE(beyond.Selected) << "and go on past it";
  EXPECT_FALSE(b.Selected);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), beyond.PlayerPrefab.get());
  screen->InputEvent({0, 0});
  screen->InputEvent({1, 0});
  EXPECT_TRUE(beyond.Selected) << "right of the last changes nothing";
  screen->InputEvent({0, 0});
  screen->InputEvent({-1, 0});
  EXPECT_EQ(screen->focusedIndex(), 2);
  a.OnClick();  // the pointer chooses another fighter: the keys start from it again
  EXPECT_EQ(screen->focusedIndex(), 0);
  // From index 0 one step right reaches b at 1; had the keys stayed at 2, it would reach index 3.
  screen->InputEvent({0, 0});
  screen->InputEvent({1, 0});
  EXPECT_TRUE(b.Selected);
}

}  // namespace

// The purchase is one store write: when it cannot be written (a full disk), nothing is spent and the
// fighter stays locked; when it can, a restart finds both the balance and the fighter.
TEST_F(Shop, APurchaseThatCannotBeStoredSpendsNothing) {
  test::TempDir tmp;
  SettingsStore::setShared(SettingsStore::open(tmp.path()));  // the fixture puts its own back
  GLOBAL_VALUE::Diamond(45);
  auto& walletText = spawnWith<UiText>("WalletText");
  spawnWith<An_Diamond>("Wallet").txtDiamond = &walletText;
  auto& p = fighter("Fighter_Mei", 30);
  step();
  p.btnDiamondClick();
  {
    // The limit holds only inside this block, so the same purchase can be written after it.
    test::FileSizeLimit full(8);
    logs.clear();
    panels->btnCharDiamond_unlock();
    EXPECT_EQ(logs.count("buying 'Fighter_Mei' could not be stored; nothing spent"), 1) << logs.text();
  }
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 45);
  EXPECT_FALSE(GLOBAL_VALUE::isBought("Fighter_Mei"));
  EXPECT_EQ(p.lockStatus, LockStatus::Lock_Diamonds);
  EXPECT_EQ(walletText.text, ": 45");
  // A second store opened on the directory shows what is on disk, not what the running one holds
  // in memory.
  EXPECT_EQ(SettingsStore::open(tmp.path())->getInt("Diamond"), 45);

  // No new click is needed: the failed attempt left the pending fighter in place.
  panels->btnCharDiamond_unlock();
  EXPECT_EQ(p.lockStatus, LockStatus::noLock);
  EXPECT_EQ(walletText.text, ": 15");
  auto reopened = SettingsStore::open(tmp.path());
  EXPECT_EQ(reopened->getInt("Diamond"), 15);
  EXPECT_EQ(reopened->getInt("boughtFighter_Mei"), 1);
}
