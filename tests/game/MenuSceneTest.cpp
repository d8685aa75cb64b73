/*
 * Runs the real Menu scene and Level1 in a headless world and checks what the player would see and
 * hear and what gets stored. A test loads a scene, lets some frames pass, then clicks buttons,
 * calls the screen manager or sends key and pad commands. Results are read back from the panels,
 * the settings store, the active scene's name and the log. Screens and loads need frames or
 * simulated time to appear, so the steps between an action and its check matter.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/SoundManager.h"
#include "game/An_Diamond.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GlobalPlayerData.h"
#include "game/LevelData.h"
#include "game/Master.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/input/InputScript.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLayoutGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "testing/HeadlessWorld.h"
#include "testing/Taps.h"
#include "ui/MenuNavigation.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UICharSelectionPortrait.h"
#include "ui/UILevelSelection.h"
#include "ui/UILevelbutton.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

class MenuScene : public test::HeadlessWorld {
 protected:
  // The swap happens in the initializer list, so the empty in-memory store is already shared when
  // Master is reset, and m_previous holds the store to hand back.
  MenuScene() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) { Master::reset(); }
  // The world goes first, while the test's store is still the shared one, then Master, and only
  // then does the earlier store return. Restored sooner, it could be written to by objects that
  // are closing down.
  ~MenuScene() override {
    world.reset();
    Master::reset();
    SettingsStore::setShared(std::move(m_previous));
  }
  /// Presses and releases an input script line's key or button ("return", "joystick button 0").
  void press(const std::string& key) {
    // A frame runs after each half, so the game sees the key go down and come up in separate
    // frames. A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(queueScriptCommand("key down " + key, nullptr)) << key;
    step();
    ASSERT_TRUE(queueScriptCommand("key up " + key, nullptr)) << key;
    step();
  }
  // Also false when there is no screen manager or no panel of that name. It reads the panel's own
  // switch, not the state of its parents.
  bool showing(const std::string& screen) {
    SceneObject* panel =
        UIManager::instance.get() ? UIManager::instance.get()->GetPanel_by_Name(screen) : nullptr;
    return panel && panel->activeSelf();
  }
  UiButton* levelButton(int n) {
    SceneObject* o = w().findObject("btnLevel" + std::to_string(n));
    return o ? o->getComponent<UiButton>() : nullptr;
  }

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(MenuScene, ShowsTheWalletAndTheReachedLevelsAndItsButtonsStartTheChosenLevel) {
  // Both values are stored before the menu loads. With level 2 as the highest reached, button 2
  // starts its level and button 3 is locked.
  GLOBAL_VALUE::Diamond(25);
  GLOBAL_VALUE::levelReach(2);
  ASSERT_TRUE(loadBuildIndex(w(), 1));
  step(2);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  ASSERT_NE(UIManager::instance.get(), nullptr);
  EXPECT_EQ(levelButton(1), nullptr) << "the level selection waits behind the title and the shop";
  UIManager::instance.get()->ShowMenu("LevelSelection", true);
  step(2);
  An_Diamond* wallet = An_Diamond::instance.get();
  ASSERT_NE(wallet, nullptr);
  EXPECT_EQ(wallet->txtDiamond.get()->text, ": 25");
  ASSERT_NE(levelButton(1), nullptr);
  ASSERT_NE(levelButton(3), nullptr);
  ASSERT_NE(levelButton(30), nullptr) << "one button per level of the variant";
  EXPECT_EQ(levelButton(31), nullptr);
  // Every button is on screen and clear of the screen's BACK button, so each can be tapped.
  const UiBox screenBox = UIManager::instance.get()->object().getComponent<UiRect>()->screenRect();
  UILevelSelection* selection = w().findComponent<UILevelSelection>();
  ASSERT_NE(selection, nullptr);
  SceneObject* backButton = selection->object().findChild("Back");
  ASSERT_NE(backButton, nullptr);
  const UiBox back = backButton->getComponent<UiRect>()->screenRect();
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE(n);
    const UiBox b = levelButton(n)->object().getComponent<UiRect>()->screenRect();
    EXPECT_TRUE(b.min.x >= screenBox.min.x && b.min.y >= screenBox.min.y && b.max.x <= screenBox.max.x &&
                b.max.y <= screenBox.max.y);
    // Two boxes are clear of each other when, on at least one axis, one ends at or before the
    // start of the other; touching edges pass.
    EXPECT_TRUE(b.max.x <= back.min.x || b.min.x >= back.max.x || b.max.y <= back.min.y ||
                b.min.y >= back.max.y)
        << "overlaps BACK";
  }
  EXPECT_EQ(w().findObject("LevelButton"), nullptr) << "the template stays hidden";

  levelButton(3)->Click();  // locked: nothing
  EXPECT_FALSE(SettingsStore::shared().hasKey("currentLevel"));
  // The second click comes while the first one's fade is still pending. Level 2 must stay chosen
  // and the load must finish without an error line.
  levelButton(2)->Click();
  levelButton(2)->Click();
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 2) << "the clone's binding reaches the clone, not the template";
  const std::string* scene = Master::instance.get()->myLevelData->levelSceneName(2);
  ASSERT_NE(scene, nullptr);
  // 0.45 and then 0.1 seconds bracket the half-second wait: no loading screen at 0.45, a loading
  // screen at 0.55.
  simulate(0.45);
  SceneObject* loading = w().findObject("Loading");
  EXPECT_EQ(loading, nullptr) << "the loading screen waits for the fade";
  simulate(0.1);
  loading = w().findObject("Loading");
  ASSERT_NE(loading, nullptr) << "half a second after the click the loading screen shows";
  // The bar and the percentage rise while the level's scene is built in the background.
  std::vector<std::string> shown;
  // The cap of 120 frames makes a load that never finishes fail the check below instead of hanging
  // the test. Only changes are recorded: a text shown for three frames running enters the list
  // once.
  for (int frame = 0; frame < 120 && activeSceneName(w()) != *scene; ++frame) {
    if (SceneObject* pct = w().findObject("Percent"))
      if (shown.empty() || shown.back() != pct->getComponent<UiText>()->text)
        shown.push_back(pct->getComponent<UiText>()->text);
    step();
  }
  EXPECT_EQ(activeSceneName(w()), *scene);
  ASSERT_GE(shown.size(), 2u) << "the progress shows more than one value";
  // std::stoi reads the leading digits and stops at the percent sign, so "45%" compares as 45.
  // Compared as text, "100%" would sort before "45%".
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(std::stoi(shown[i - 1]), std::stoi(shown[i])) << i;
  EXPECT_EQ(shown.back(), "100%");
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

// The shop's strip is built from the active variant's fighter list: one card per entry in its order,
// the strip as wide as its cards, all inside the window; a list shorter than its stated length stops
// the strip at the last fighter with one error line.
TEST_F(MenuScene, TheShopStripHasOneCardPerFighterOfTheVariantInItsOrder) {
  struct Case {
    const char* what;
    int keep;    // entries of the list kept (-1: all)
    int stated;  // playerListLeng (-1: the number kept)
    int errors;
  };
  for (const Case& c : {Case{"as shipped", -1, -1, 0}, Case{"three fighters", 3, -1, 0},
                        Case{"four stated, three listed", 3, 4, 1}}) {
    SCOPED_TRACE(c.what);
    logs.clear();
    auto data = Content::of(w()).loadData<LevelData>("LevelData");  // this world's copy
    ASSERT_TRUE(data && data->activeReskinJob());
    Reskin_job& job = data->myReskinJob[static_cast<std::size_t>(data->gameSelect)];
    // Trims the list to its first entries before the menu is loaded. resize would pad a shorter
    // list with default entries, so the trimmed cases need at least three fighters in the data.
    if (c.keep >= 0) job.playerList.resize(static_cast<std::size_t>(c.keep));
    // With -1 the stated length follows the list, so three kept means three stated. The last case
    // states 4 over a list of 3: three cards and one error.
    job.playerListLeng = c.stated >= 0 ? c.stated : static_cast<int>(job.playerList.size());
    const int cards = static_cast<int>(job.playerList.size());
    ASSERT_TRUE(loadBuildIndex(w(), 1));
    step(2);
    UIManager::instance.get()->ShowMenu("CharacterSelection", true);
    step(2);
    UiRect* strip = UIManager::instance.get()->CharBtn_Panel.get();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->transform().children().size(), static_cast<std::size_t>(cards));
    const UiBox inside = strip->screenRect();
    for (int i = 0; i < cards; ++i) {
      SCOPED_TRACE(i);
      SceneObject& card = strip->transform().children()[static_cast<std::size_t>(i)]->object();
      EXPECT_EQ(card.name(), "btnChar" + std::to_string(i));
      EXPECT_TRUE(card.activeInHierarchy());
      auto* portrait = card.getComponent<UICharSelectionPortrait>();
      ASSERT_NE(portrait, nullptr);
      ASSERT_NE(portrait->Textname.get(), nullptr);
      EXPECT_EQ(portrait->Textname.get()->text, data->shopCharacter(i)->displayName());
      const UiBox b = card.getComponent<UiRect>()->screenRect();
      // Both corners are moved half a pixel inward, so a rounding difference at the strip's edge
      // does not fail a card that fits.
      EXPECT_TRUE(inside.contains(b.min + Vec2(0.5f)) && inside.contains(b.max - Vec2(0.5f)))
          << "card " << i << " lies in the strip";
    }
    auto* grid = strip->object().getComponent<UiGridLayout>();
    ASSERT_NE(grid, nullptr);
    // The width follows the stated length, not the number of cards: with four stated and three
    // listed it is the left padding plus four slots of card and spacing.
    EXPECT_FLOAT_EQ(strip->size.x, grid->paddingLeft + (UIManager::kCharButtonWidth + grid->spacing.x) *
                                                           static_cast<float>(job.playerListLeng));
    const Vec2 window = w().requireSystem<UiSystem>().screenSize();
    EXPECT_TRUE(inside.min.x >= 0.0f && inside.max.x <= window.x) << "the strip fits the window";
    EXPECT_EQ(logs.countAtLeast(LogLevel::Error), c.errors) << logs.text();
  }
}

TEST_F(MenuScene, KeysAndThePadWalkFromTheTitleThroughTheShopToALevelAndBack) {
  GLOBAL_VALUE::levelReach(2);
  ASSERT_TRUE(loadBuildIndex(w(), 1));
  step(2);
  ASSERT_TRUE(showing("Title"));
  press("return");
  ASSERT_TRUE(showing("CharacterSelection")) << "RETURN on the title plays";
  EXPECT_FALSE(showing("Title"));
  step();
  auto* first = w().findObject("btnChar0")->getComponent<UICharSelectionPortrait>();
  EXPECT_TRUE(first->Selected) << "with keys, the first fighter is chosen";
  EXPECT_EQ(GlobalPlayerData::Player1Prefab.get(), first->PlayerPrefab.get());
  press("escape");
  ASSERT_TRUE(showing("Title")) << "ESC goes back";
  press("return");
  ASSERT_TRUE(showing("CharacterSelection"));
  EXPECT_FALSE(showing("LevelSelection")) << "the press that opened the shop does not continue it";
  w().findObject("btnChar0")->getComponent<UICharSelectionPortrait>()->btnLevelClick();  // a pop-up
  step();
  press("c");
  EXPECT_TRUE(showing("CharacterSelection")) << "not while a pop-up is up";
  press("escape");  // closes it
  simulate(0.6);
  press("c");
  ASSERT_TRUE(showing("LevelSelection")) << "any fight key continues from the shop";
  step(2);
  press("escape");
  ASSERT_TRUE(showing("CharacterSelection"));
  press("joystick button 0");
  ASSERT_TRUE(showing("LevelSelection")) << "the pad's jump button continues";
  step(2);
  auto* nav = UIManager::instance.get()->GetPanel_by_Name("LevelSelection")->getComponent<MenuNavigation>();
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->focused, 0);
  // The stick is held at full push for four frames. Focus must go from 0 to 1, not to 4, because a
  // held axis counts as one push.
  ASSERT_TRUE(queueScriptCommand("axis \"Joypad Left-Right\" 1", nullptr));
  step(4);  // held: one step
  ASSERT_TRUE(queueScriptCommand("axis \"Joypad Left-Right\" off", nullptr));
  step();
  EXPECT_EQ(nav->focused, 1) << "one push of the stick, one step";
  ASSERT_NE(nav->focusFrame.get(), nullptr);
  EXPECT_TRUE(nav->focusFrame.get()->object().activeSelf());
  // The focus index counts from 0 and the buttons from 1, so index 1 must frame the button of
  // level 2.
  EXPECT_EQ(nav->focusFrame.get()->rect().center(),
            levelButton(2)->object().getComponent<UiRect>()->rect().center());
  // Index 2 is level 3, past the reached level 2, so return must store nothing there. One step
  // left leads back to index 1, which is level 2 and opens.
  press("right");
  EXPECT_EQ(nav->focused, 2);
  press("return");
  EXPECT_FALSE(SettingsStore::shared().hasKey("currentLevel")) << "level 3 is locked";
  press("left");
  press("return");
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 2);
  for (int frame = 0; frame < 120 && activeSceneName(w()) == "Menu"; ++frame) step();
  EXPECT_EQ(activeSceneName(w()), *Master::instance.get()->myLevelData->levelSceneName(2));
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(MenuScene, TheEndScreensAndThePausePanelsMenuButtonsLeadBackToTheMenu) {
  // The game-over screen's MENU at a frozen end, and the pause panel's once the pause has frozen the game.
  for (const char* way : {"GameOver", "LevelComplete", "Pause"}) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(loadScene(w(), "Level1"));
    step(2);
    UIManager* ui = UIManager::instance.get();
    ASSERT_NE(ui, nullptr);
    SceneObject* menuButton = nullptr;
    // The end screens are switched on by hand, without a fight being won or lost. The pause goes
    // through its button's own method, so the freeze it brings is checked too.
    if (std::string(way) != "Pause") {
      SceneObject* end = ui->GetPanel_by_Name(way);
      ASSERT_NE(end, nullptr);
      end->setActive(true);
      menuButton = end->findChild("Menu");
      w().clock().setTimeScale(0.0f);  // a slow-motion or paused end
    } else {
      Panel_Fly_Controler* panels = Panel_Fly_Controler::instance.get();
      ASSERT_NE(panels, nullptr);
      simulate(1.5);  // a pause asked for while the level fades in waits for the fade's end
      panels->btnPause_Game();
      simulate(0.7);
      ASSERT_FLOAT_EQ(w().clock().timeScale(), 0.0f) << "frozen behind the panel";
      menuButton = panels->Panel_Pause.get()->findChild("Box/Menu");
    }
    ASSERT_NE(menuButton, nullptr);
    ASSERT_TRUE(menuButton->activeInHierarchy());
    // Tracing is on only around the click, and old entries are cleared first, so the count covers
    // the requests made by this click and not those of earlier frames.
    w().trace().setEnabled(true);
    w().trace().frameEntries().clear();
    menuButton->getComponent<UiButton>()->Click();
    int asked = 0;
    for (const TraceEntry& e : w().trace().frameEntries()) asked += e.key == "interstitialRequested";
    w().trace().setEnabled(false);
    // Quitting a level half-fought asks for a (paced) interstitial; the end screens asked already.
    EXPECT_EQ(asked, std::string(way) == "Pause" ? 1 : 0);
    // The time scale was 0 at the click, yet the menu must be up after these 0.4 seconds with the
    // scale back at 1, so leaving has to undo the freeze.
    simulate(0.4);
    step();
    EXPECT_EQ(activeSceneName(w()), "Menu");
    EXPECT_FLOAT_EQ(w().clock().timeScale(), 1.0f);
    step();
    EXPECT_EQ(w().findWithTag("UI"), nullptr) << "the level's canvas is gone in the menu";
    // Exactly one manager may remain: one left over from the level could hold the shared instance
    // in place of the menu's own.
    ASSERT_EQ(w().findComponents<UIManager>().size(), 1u);
    UIManager* menu = UIManager::instance.get();
    ASSERT_NE(menu, nullptr) << "the menu's own screen manager serves it";
    EXPECT_FALSE(menu->survivesSceneLoads);
    ASSERT_NE(menu->GetPanel_by_Name("Title"), nullptr);
    EXPECT_TRUE(menu->GetPanel_by_Name("Title")->activeSelf());
  }
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(MenuScene, TheSettingsButtonAndTheShopsContinuePlayTheirInterfaceSounds) {
  ASSERT_TRUE(loadBuildIndex(w(), 1));
  step(2);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  SoundManager* sounds = SoundManager::instance.get();
  ASSERT_TRUE(sounds && sounds->VoiceSource);
  AudioSource& voice = *sounds->VoiceSource.get();
  AudioEngine& engine = w().requireSystem<AudioSystem>().engine();
  // Gives the file name of the newest one-shot clip on the voice source. With no voice or no clip
  // it returns a placeholder, so a failed comparison prints what was missing instead of crashing.
  const auto lastSound = [&]() -> std::string {
    if (voice.oneShotVoices().empty()) return "<none>";
    auto clip = engine.clip(voice.oneShotVoices().back());
    return clip ? std::filesystem::path(clip->name()).filename().string() : "<no clip>";
  };
  SceneObject* settings = w().findObject("SettingsButton");
  ASSERT_NE(settings, nullptr);
  settings->getComponent<UiButton>()->Click();
  step();
  EXPECT_EQ(lastSound(), "Tab.ogg");
  UIManager::instance.get()->ShowMenu("CharacterSelection", true);
  step(2);
  SceneObject* next = test::findPath(w(), "Menu/CharacterSelection/Continue");
  ASSERT_NE(next, nullptr);
  next->getComponent<UiButton>()->Click();
  step();
  EXPECT_EQ(lastSound(), "CharSelect.ogg");
}

}  // namespace
