// The whole game headless, played with taps: start-up, the menu, a fighter bought and chosen in the
// shop, a level chosen and won by the bot, the next level lost and the end screen's way back to the
// menu, then a restart of the process (a new world and the store read back from its file) that finds
// everything as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bot/FighterBot.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyWaveSystem.h"
#include "game/An_Diamond.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GameManager.h"
#include "game/LevelData.h"
#include "game/LevelFixture.h"
#include "platform/ads/HouseAds.h"
#include "platform/content/Content.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "testing/Taps.h"
#include "ui/UICharSelectionPortrait.h"
#include "ui/UILevelbutton.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

const std::string SHOP = "Menu/CharacterSelection";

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
  struct Offer {
    int button = -1;  // the shop button's index (btnChar<button>)
    int price = 0;
    std::string prefab;
  };
  /// The first fighter of the active variant priced in diamonds; without one, the variant's first
  /// fighter priced at `fallbackPrice` in this world's copy of the data (before the shop reads it).
  Offer diamondFighter(int fallbackPrice) {
    return offer([](int cost) { return cost > 0 && cost != UICharSelectionPortrait::kVideoPrice; },
                 fallbackPrice);
  }
  /// The same for the first fighter unlocked by a video.
  Offer videoFighter() {
    return offer([](int cost) { return cost == UICharSelectionPortrait::kVideoPrice; },
                 UICharSelectionPortrait::kVideoPrice);
  }
  template <class Fits>
  Offer offer(Fits fits, int fallbackPrice) {
    auto data = Content::of(w()).loadData<LevelData>("LevelData");
    if (!data || !data->activeReskinJob()) return {};
    auto& list = data->myReskinJob[static_cast<std::size_t>(data->gameSelect)].playerList;
    std::size_t pick = 0;
    bool priced = false;
    for (std::size_t i = 0; i < list.size() && !priced; ++i)
      if (fits(list[i].shopCost)) {
        pick = i;
        priced = true;
      }
    if (list.empty()) return {};
    if (!priced) list[pick].shopCost = fallbackPrice;
    const CharacterData* c = data->shopCharacter(static_cast<int>(pick));
    if (!c || !c->Prefab.get()) return {};
    return {static_cast<int>(pick), list[pick].shopCost, c->Prefab.get()->name()};
  }
  /// Taps the object (a path from a root object, or a name) and runs `seconds`.
  void tap(SceneObject* target, double seconds = 0.3) {
    ASSERT_TRUE(test::queueTap(w(), target));
    runSeconds(seconds);
  }
  void tap(const std::string& where, double seconds = 0.3) {
    SceneObject* o =
        where.find('/') == std::string::npos ? w().findObject(where) : test::findPath(w(), where);
    ASSERT_NE(o, nullptr) << where;
    tap(o, seconds);
  }
  bool showing(const std::string& screen) {
    UIManager* ui = UIManager::instance.get();
    SceneObject* panel = ui ? ui->GetPanel_by_Name(screen) : nullptr;
    return panel && panel->activeSelf();
  }
  std::string textOf(const std::string& path) {
    SceneObject* o = test::findPath(w(), path);
    auto* t = o ? o->getComponent<UiText>() : nullptr;
    return t ? t->text : std::string("<no text at ") + path + ">";
  }
  std::string walletText() {
    An_Diamond* wallet = An_Diamond::instance.get();
    return wallet && wallet->txtDiamond ? wallet->txtDiamond.get()->text : std::string("<no wallet>");
  }
  /// The template the fighter in the level was made from (its clone carries the template's name).
  std::string fighterTemplateName() {
    SceneObject* f = w().findWithTag("Player");
    return f ? f->name() : std::string();
  }
  UiButton* levelButton(int n) {
    SceneObject* o = w().findObject("btnLevel" + std::to_string(n));
    return o ? o->getComponent<UiButton>() : nullptr;
  }

  std::filesystem::path m_dir;
};

TEST_F(WholeGame, TappedFromStartUpThroughTheShopToAWonLevelAndBackAfterARestart) {
  // The fighter to buy: the active variant's first one priced in diamonds. A roster with none gets its
  // first fighter priced here, in this run's copy of the data, so the purchase always has a fighter.
  const Offer offer = diamondFighter(30);
  ASSERT_GE(offer.button, 0) << "the variant lists no fighter";
  const int start = offer.price + 25;
  GLOBAL_VALUE::Diamond(start);
  GLOBAL_VALUE::Volume_Music(0.25f);
  ASSERT_TRUE(loadBuildIndex(w(), 0));
  run(60 * 5 + 30);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  runSeconds(1.5);  // the title fades in
  EXPECT_EQ(walletText(), An_Diamond::labelFor(start));
  tap("Menu/Title/Buttons/Play");
  ASSERT_TRUE(showing("CharacterSelection"));

  SceneObject* card = w().findObject("btnChar" + std::to_string(offer.button));
  ASSERT_NE(card, nullptr);
  auto* fighter = card->getComponent<UICharSelectionPortrait>();
  ASSERT_EQ(fighter->lockStatus, LockStatus::Lock_Diamonds);
  tap(card);
  EXPECT_FALSE(fighter->Selected) << "a locked fighter cannot be chosen";
  tap(card->findChild("Diamond"), 0.8);  // the pop-up rises
  EXPECT_EQ(textOf("Panels/PopUps/Box/CharDiamond/Text"), std::to_string(offer.price));
  tap("Panels/PopUps/Box/CharDiamond/Action", 0.8);  // BUY; the pop-up sinks and goes
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), start - offer.price);
  EXPECT_EQ(walletText(), An_Diamond::labelFor(start - offer.price));
  EXPECT_TRUE(GLOBAL_VALUE::isBought(offer.prefab));
  EXPECT_EQ(fighter->lockStatus, LockStatus::noLock);
  EXPECT_FALSE(test::findPath(w(), "Panels/Background")->activeSelf())
      << "the backdrop leaves with the pop-up";
  tap(card);
  EXPECT_TRUE(fighter->Selected);
  ASSERT_NE(GlobalPlayerData::Player1Prefab.get(), nullptr);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get()->name(), offer.prefab);
  tap(SHOP + "/Continue");
  ASSERT_TRUE(showing("LevelSelection"));
  tap("btnLevel1", 1.0);
  ASSERT_EQ(activeSceneName(w()), "Level1");
  ASSERT_NE(w().findWithTag("Player"), nullptr);
  EXPECT_EQ(fighterTemplateName(), offer.prefab) << "the bought fighter fights";

  FighterBot bot;
  for (int frame = 0; frame < 60 * 300 && GLOBAL_VALUE::levelReach() < 2; ++frame) {
    run(1);
    bot.tick(w());
  }
  ASSERT_EQ(GLOBAL_VALUE::levelReach(), 2) << "the bot won level 1";
  EXPECT_EQ(eventValues("levelComplete"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(eventCount("gameOver"), 0);
  const int balance = GLOBAL_VALUE::Diamond();
  EXPECT_GE(balance, start - offer.price) << "diamonds picked up on the way are added, none lost";

  // Level 2 follows; the fighter falls there, declines the revive and goes back to the menu.
  runSeconds(1.0);
  ASSERT_NE(activeSceneName(w()), "Level1");
  SceneObject* hero = w().findWithTag("Player");
  ASSERT_NE(hero, nullptr);
  hero->getComponent<HealthSystem>()->SubstractHealth(100000);
  runSeconds(0.5);
  if (SceneObject* no = w().findObject("NoThanks"); no && no->activeInHierarchy()) tap(no);
  for (int frame = 0; frame < 60 * 15 && eventCount("finalMenu") == 0; ++frame) run(1);
  ASSERT_EQ(eventValues("finalMenu"), (std::vector<std::string>{"GameOver"}));
  runSeconds(1.5);  // the screen's fade
  tap("UI/GameOver/Menu", 1.0);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  runSeconds(1.5);
  EXPECT_EQ(w().findWithTag("UI"), nullptr) << "the level's canvas stayed behind";
  ASSERT_TRUE(showing("Title"));
  EXPECT_EQ(walletText(), An_Diamond::labelFor(balance));

  restart();
  ASSERT_TRUE(loadBuildIndex(w(), 1));
  runSeconds(1.5);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), balance);
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Music(), 0.25f);
  EXPECT_EQ(walletText(), An_Diamond::labelFor(balance));
  tap("Menu/Title/Buttons/Play");
  card = w().findObject("btnChar" + std::to_string(offer.button));
  ASSERT_NE(card, nullptr);
  fighter = card->getComponent<UICharSelectionPortrait>();
  EXPECT_EQ(fighter->lockStatus, LockStatus::noLock) << "the purchase is kept";
  EXPECT_FALSE(fighter->Selected) << "the choice is not stored; GlobalPlayerData carried it";
  tap(card);
  EXPECT_TRUE(fighter->Selected) << "the bought fighter is chosen with one tap, no price asked";
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), balance);
  ASSERT_NE(GlobalPlayerData::Player1Prefab.get(), nullptr);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get()->name(), offer.prefab);
  tap(SHOP + "/Continue");
  ASSERT_NE(levelButton(2), nullptr);
  EXPECT_TRUE(levelButton(2)->object().getComponent<UILevelbutton>()->isEnable)
      << "the reached level is open";
  EXPECT_FALSE(levelButton(3)->object().getComponent<UILevelbutton>()->isEnable);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(WholeGame, APurchaseTheBalanceCannotPayIsRefusedAndChangesNothing) {
  const Offer offer = diamondFighter(30);
  ASSERT_GE(offer.button, 0);
  GLOBAL_VALUE::Diamond(offer.price - 1);
  ASSERT_TRUE(loadBuildIndex(w(), 1));
  runSeconds(1.5);
  tap("Menu/Title/Buttons/Play");
  SceneObject* card = w().findObject("btnChar" + std::to_string(offer.button));
  ASSERT_NE(card, nullptr);
  tap(card->findChild("Diamond"), 0.8);
  tap("Panels/PopUps/Box/CharDiamond/Action", 0.8);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), offer.price - 1);
  EXPECT_FALSE(GLOBAL_VALUE::isBought(offer.prefab));
  EXPECT_EQ(card->getComponent<UICharSelectionPortrait>()->lockStatus, LockStatus::Lock_Diamonds);
  EXPECT_TRUE(test::findPath(w(), "Panels/PopUps/Box/CharDiamond")->activeInHierarchy())
      << "the pop-up stays";
  tap("Panels/PopUps/Box/CharDiamond/Close", 0.8);
  tap(card);
  EXPECT_FALSE(card->getComponent<UICharSelectionPortrait>()->Selected);
  EXPECT_EQ(walletText(), An_Diamond::labelFor(offer.price - 1));
}

TEST_F(WholeGame, WatchedVideosUnlockTheirFighterAndAddDiamondsOnce) {
  const Offer offer = videoFighter();
  ASSERT_GE(offer.button, 0);
  GLOBAL_VALUE::Diamond(5);
  ASSERT_TRUE(loadBuildIndex(w(), 1));
  runSeconds(1.5);
  tap("Menu/Title/Buttons/Play");
  SceneObject* card = w().findObject("btnChar" + std::to_string(offer.button));
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->getComponent<UICharSelectionPortrait>()->lockStatus, LockStatus::Lock_Ads);
  tap(card->findChild("Video"), 0.8);
  ASSERT_TRUE(test::findPath(w(), "Panels/PopUps/Box/CharAds")->activeInHierarchy());
  tap("Panels/PopUps/Box/CharAds/Action", 0.5);  // WATCH: the house video plays to its end (5 s)
  ASSERT_NE(Advertisement::house(), nullptr);
  EXPECT_NE(Advertisement::house()->showing(), nullptr) << "the video is on screen";
  EXPECT_FALSE(GLOBAL_VALUE::isBought(offer.prefab)) << "not before the video ends";
  runSeconds(7.0);
  EXPECT_TRUE(GLOBAL_VALUE::isBought(offer.prefab));
  EXPECT_EQ(card->getComponent<UICharSelectionPortrait>()->lockStatus, LockStatus::noLock);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 5) << "a fighter's video costs nothing";
  tap(card);
  EXPECT_TRUE(card->getComponent<UICharSelectionPortrait>()->Selected);

  tap("Menu/Wallet/More", 0.8);
  ASSERT_TRUE(test::findPath(w(), "Panels/PopUps/Box/DiamondAds")->activeInHierarchy());
  tap("Panels/PopUps/Box/DiamondAds/Action", 7.5);
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 5 + GLOBAL_VALUE::DiamondReward);
  EXPECT_EQ(walletText(), An_Diamond::labelFor(5 + GLOBAL_VALUE::DiamondReward));
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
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
  runSeconds(1.5);
  tap("Menu/Title/Buttons/Play");
  tap(SHOP + "/Continue");
  ASSERT_NE(levelButton(1), nullptr);
  EXPECT_TRUE(levelButton(1)->object().getComponent<UILevelbutton>()->isEnable)
      << "the first level is always playable";
}

TEST_F(WholeGame, TheVictoryScreenShowsTheBalanceAndOffersMoreDiamondsOnce) {
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data && data->activeReskinJob());
  const int last = data->activeReskinJob()->myReskin_Job_Setting.NumberLevel;
  const std::string* scene = data->levelSceneName(last);
  ASSERT_NE(scene, nullptr);
  GLOBAL_VALUE::currentLevel(last);
  GLOBAL_VALUE::levelReach(last);
  GLOBAL_VALUE::Diamond(7);
  ASSERT_TRUE(loadScene(w(), *scene));
  run(3);
  GameManager* gm = GameManager::instance.get();
  ASSERT_NE(gm, nullptr);
  ASSERT_FALSE(gm->loadNewLevel) << "the last level";
  // What the wave system does when the last wave is cleared.
  EnemyWaveSystem::instance->startRoutineOn(gm->object(), gm->LevelComplete());
  for (int frame = 0; frame < 60 * 10 && eventCount("finalMenu") == 0; ++frame) run(1);
  ASSERT_EQ(eventValues("finalMenu"), (std::vector<std::string>{"LevelComplete"}));
  runSeconds(1.5);  // the screen's fade
  ASSERT_TRUE(showing("LevelComplete"));
  EXPECT_EQ(textOf("UI/LevelComplete/Wallet/Balance"), An_Diamond::labelFor(7));
  SceneObject* offer = test::findPath(w(), "UI/LevelComplete/imgChoe_MoreDiamond");
  ASSERT_NE(offer, nullptr);
  ASSERT_TRUE(offer->activeInHierarchy());
  tap(offer, 7.5);  // the house video plays to its end, the diamonds come 0.9 s later
  EXPECT_FALSE(offer->activeSelf()) << "taken once per victory screen";
  EXPECT_EQ(GLOBAL_VALUE::Diamond(), 7 + GLOBAL_VALUE::DiamondReward);
  EXPECT_EQ(textOf("UI/LevelComplete/Wallet/Balance"), An_Diamond::labelFor(7 + GLOBAL_VALUE::DiamondReward));
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), last) << "the victory changes no level";
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

}  // namespace
