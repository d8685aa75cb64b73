// The menu's settings screen driven as a player drives it — pointer taps, keys and pad buttons — in the
// real Menu scene: volumes and remapped keys stored, found again after a restart, and the remapped keys
// moving the fighter in a real level.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "player/FighterKeys.h"
#include "player/PlayerCombat.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UISettings.h"

using namespace kb;

namespace {

class SettingsScreen : public test::LevelFixture {
 protected:
  SettingsScreen()
      : m_dir(std::filesystem::temp_directory_path() / ("kb-settings-screen-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_dir);
    SettingsStore::setShared(SettingsStore::open(m_dir));
    FighterKeys::forgetCache();
    Input::instance().reset();
  }
  ~SettingsScreen() override {
    world.reset();
    Input::instance().reset();
    FighterKeys::forgetCache();
    std::filesystem::remove_all(m_dir);
  }
  /// A new process with the same data directory.
  void restart() {
    world.reset();
    test::resetLevelStatics();
    Input::instance().reset();
    SettingsStore::setShared(SettingsStore::open(m_dir));
    FighterKeys::forgetCache();
    world = std::make_unique<World>(WorldConfig{1, true});
  }
  void openMenu() {
    ASSERT_TRUE(loadBuildIndex(w(), 1));
    w().requireSystem<InputSystem>();  // the runner's poll of scripted input
    run(2);
    ASSERT_EQ(activeSceneName(w()), "Menu");
    settings = w().findComponent<UISettings>();
    ASSERT_NE(settings, nullptr);
  }
  void script(const std::string& line) {
    std::string error;
    ASSERT_TRUE(queueScriptCommand(line, &error)) << line << ": " << error;
  }
  /// The object at `path` ("Root/Child/..."); nullptr when there is none.
  SceneObject* find(const std::string& path) {
    const auto slash = path.find('/');
    SceneObject* root = w().findObject(path.substr(0, slash));
    return !root || slash == std::string::npos ? root : root->findChild(path.substr(slash + 1));
  }
  /// A tap (down and up) on the object at `path`, at `fx` of its width from the left, then a frame.
  void tap(const std::string& path, float fx = 0.5f) {
    SceneObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    const UiBox box = o->getComponent<UiRect>()->screenRect();
    const float x = box.min.x + fx * box.size().x;
    const float y = box.center().y;
    script("pointer down 0 " + std::to_string(x) + " " + std::to_string(y));
    script("pointer up 0 " + std::to_string(x) + " " + std::to_string(y));
    run(2);
  }
  /// A key (or pad button, by name) pressed and let go.
  void press(const std::string& key) {
    script("key down " + key);
    run(1);
    script("key up " + key);
    run(1);
  }
  std::string label(const std::string& field) {
    SceneObject* o = find("Settings/Screen/Keys/" + field + "/Label");
    return o ? o->getComponent<UiText>()->text : "(no label)";
  }
  std::string status() { return find("Settings/Screen/Status")->getComponent<UiText>()->text; }
  UiSlider* slider(const char* name) {
    return find(std::string("Settings/Screen/Volumes/") + name + "/Slider")->getComponent<UiSlider>();
  }
  /// A drag on the slider at `path`: pressed at its middle, moved to `x` (screen pixels), let go there.
  void drag(const std::string& path, float x) {
    SceneObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    const UiBox box = o->getComponent<UiRect>()->screenRect();
    const std::string y = " " + std::to_string(box.center().y);
    script("pointer down 0 " + std::to_string(box.center().x) + y);
    run(1);
    script("pointer move 0 " + std::to_string(x) + y);
    run(1);
    script("pointer up 0 " + std::to_string(x) + y);
    run(2);
  }
  UiBox boxOf(const std::string& path) { return find(path)->getComponent<UiRect>()->screenRect(); }

  std::filesystem::path m_dir;
  UISettings* settings = nullptr;
};

TEST_F(SettingsScreen, VolumesSetByTapsAndKeysSurviveARestartAndResetKeysLeavesThem) {
  openMenu();
  EXPECT_FALSE(settings->isOpen());
  tap("Menu/Title/Buttons/SettingsButton");
  ASSERT_TRUE(settings->isOpen());
  EXPECT_NEAR(slider("Music")->value, GLOBAL_VALUE::Volume_Music(), 1e-6f)
      << "the screen shows what is stored";

  tap("Settings/Screen/Volumes/Music/Slider", 0.25f);
  EXPECT_NEAR(GLOBAL_VALUE::Volume_Music(), 0.25f, 0.02f);
  tap("Settings/Screen/Volumes/Voice/Slider", 0.8f);
  EXPECT_NEAR(GLOBAL_VALUE::Volume_Voice(), 0.8f, 0.02f);
  const float music = GLOBAL_VALUE::Volume_Music();
  // The keyboard: down to the effects slider, left lowers it by a tenth.
  press("down");
  EXPECT_EQ(settings->focusRow(), 1);
  press("left");
  const float voice = GLOBAL_VALUE::Volume_Voice();
  EXPECT_NEAR(voice, 0.7f, 0.02f);
  press("escape");
  EXPECT_FALSE(settings->isOpen()) << "escape closes the screen";
  EXPECT_TRUE(find("Menu/Title")->activeInHierarchy()) << "back on the title, not a screen further";
  // The title by keys alone: down to SETTINGS, return opens it, and the return does not reach the
  // settings screen's own focus.
  press("down");
  press("return");
  ASSERT_TRUE(settings->isOpen());
  EXPECT_EQ(settings->focusRow(), 0);
  EXPECT_NEAR(GLOBAL_VALUE::Volume_Voice(), voice, 1e-6f);
  press("escape");
  EXPECT_FALSE(settings->isOpen());
  EXPECT_TRUE(find("Menu/Title")->activeInHierarchy());

  restart();
  openMenu();
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Music(), music);
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Voice(), voice);
  tap("Menu/Title/Buttons/SettingsButton");
  EXPECT_FLOAT_EQ(slider("Music")->value, music);
  EXPECT_FLOAT_EQ(slider("Voice")->value, voice);

  // RESET KEYS brings the shipped keys back and leaves the volumes alone.
  tap("Settings/Screen/Keys/JumpKey");
  press("j");
  EXPECT_EQ(label("JumpKey"), "J");
  tap("Settings/Screen/Reset");
  EXPECT_EQ(label("JumpKey"), "SPACE");
  EXPECT_EQ(FighterKeys::key("JumpKey"), Key::Space);
  EXPECT_EQ(status(), "Every key is back to its default.");
  EXPECT_FLOAT_EQ(GLOBAL_VALUE::Volume_Music(), music);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(SettingsScreen, KeysRemappedOnTheScreenDriveTheFighterInALevelAfterARestart) {
  openMenu();
  tap("Menu/Title/Buttons/SettingsButton");
  EXPECT_EQ(label("PunchKey"), "C");
  EXPECT_EQ(label("JoypadPunch"), "X");

  tap("Settings/Screen/Keys/PunchKey");
  EXPECT_EQ(settings->listeningFor(), "PunchKey");
  EXPECT_EQ(label("PunchKey"), "...");
  press("joystick button 5");  // the pad's: ignored for a keyboard key
  EXPECT_EQ(settings->listeningFor(), "PunchKey");
  press("v");
  EXPECT_EQ(settings->listeningFor(), "");
  EXPECT_EQ(label("PunchKey"), "V");
  EXPECT_EQ(status(), "PUNCH is now V.");

  // Kick takes the V: punch gets kick's X, and the status line says so.
  tap("Settings/Screen/Keys/KickKey");
  press("v");
  EXPECT_EQ(label("KickKey"), "V");
  EXPECT_EQ(label("PunchKey"), "X");
  EXPECT_EQ(status(), "KICK is now V. PUNCH had it and takes X.");
  // Escape cancels a change.
  tap("Settings/Screen/Keys/JumpKey");
  press("escape");
  EXPECT_EQ(label("JumpKey"), "SPACE");
  EXPECT_EQ(status(), "Nothing changed.");
  EXPECT_TRUE(settings->isOpen()) << "the escape that cancels does not close the screen";

  // The pad, by the pad alone: the focus is where the last tap was (JUMP's key); the stick down a row,
  // the d-pad right to PUNCH's pad button, A, then the new button.
  EXPECT_EQ(settings->focusRow(), 6);
  script("axis \"Joypad Up-Down\" -0.9");  // the stick down and held: one row, not one a frame
  run(5);
  script("axis \"Joypad Up-Down\" off");
  run(1);
  EXPECT_EQ(settings->focusRow(), 7);
  press("joystick button 14");
  EXPECT_EQ(settings->focusRow(), 7);
  EXPECT_EQ(settings->focusColumn(), 1);
  press("joystick button 0");
  EXPECT_EQ(settings->listeningFor(), "JoypadPunch");
  press("joystick button 10");
  EXPECT_EQ(label("JoypadPunch"), "RB");
  // The pause moves from escape to P.
  tap("Settings/Screen/Keys/PauseKey");
  press("p");
  EXPECT_EQ(label("PauseKey"), "P");

  restart();
  GLOBAL_VALUE::currentLevel(1);
  ASSERT_TRUE(loadScene(w(), "Level1"));
  runSeconds(1.5);  // the fighter lands on the street
  PlayerCombat* pc = PlayerCombat::instance.get();
  ASSERT_NE(pc, nullptr);
  UnitState* unit = pc->object().getComponent<UnitState>();
  SceneObject* help = find("UI/HUD/HelpText/Text");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->getComponent<UiText>()->text,
            "ARROWS move    X punch    V kick    Z defend    SPACE jump    D lift / throw    P pause")
      << "the level's help names the player's keys";
  for (EnemyAI* e : w().findComponents<EnemyAI>()) e->enableAI = false;
  auto attacksWith = [&](const std::string& key, UNITSTATE want) {
    runSeconds(1.0);  // idle again
    if (unit->currentState != UNITSTATE::IDLE) return false;
    script("key down " + key);
    bool seen = false;
    for (int i = 0; i < 10 && !seen; ++i) {
      run(1);
      seen = unit->currentState == want;
    }
    script("key up " + key);
    run(1);
    return seen;
  };
  EXPECT_TRUE(attacksWith("x", UNITSTATE::PUNCH)) << "the new punch key";
  EXPECT_FALSE(attacksWith("c", UNITSTATE::PUNCH)) << "the old punch key does nothing";
  EXPECT_TRUE(attacksWith("v", UNITSTATE::KICK)) << "the new kick key";
  EXPECT_TRUE(attacksWith("joystick button 10", UNITSTATE::PUNCH)) << "the new pad punch";
  EXPECT_FALSE(attacksWith("joystick button 2", UNITSTATE::PUNCH)) << "the old pad punch";

  // A change while the level runs reaches its input manager at once.
  ASSERT_TRUE(FighterKeys::rebind("PunchKey", Key::B).done);
  EXPECT_TRUE(attacksWith("b", UNITSTATE::PUNCH));
  EXPECT_FALSE(attacksWith("x", UNITSTATE::PUNCH));

  // The remapped pause key pauses; escape no longer does.
  Panel_Fly_Controler* panels = Panel_Fly_Controler::instance.get();
  ASSERT_NE(panels, nullptr);
  press("escape");
  EXPECT_FALSE(panels->paused());
  press("p");
  EXPECT_TRUE(panels->paused());
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(SettingsScreen, AVolumeSliderTakenToAnEndStoresExactlyZeroOrOneByDragOrKeys) {
  openMenu();
  tap("Menu/Title/Buttons/SettingsButton");
  ASSERT_TRUE(settings->isOpen());
  struct Drag {
    const char* why;
    float (*x)(const UiBox&);
    float stored;
  };
  // The pointer's last pixel inside the track, its edge, and past it: each is the end.
  const Drag drags[] = {
      {"last pixel", [](const UiBox& b) { return b.max.x - 0.5f; }, 1.0f},
      {"first pixel", [](const UiBox& b) { return b.min.x + 0.5f; }, 0.0f},
      {"right edge", [](const UiBox& b) { return b.max.x; }, 1.0f},
      {"left edge", [](const UiBox& b) { return b.min.x; }, 0.0f},
      {"past the right", [](const UiBox& b) { return b.max.x + 40.0f; }, 1.0f},
      {"past the left", [](const UiBox& b) { return b.min.x - 40.0f; }, 0.0f},
  };
  for (const char* which : {"Music", "Voice"}) {
    const std::string path = std::string("Settings/Screen/Volumes/") + which + "/Slider";
    for (const Drag& d : drags) {
      drag(path, d.x(boxOf(path)));
      const float stored =
          std::string(which) == "Music" ? GLOBAL_VALUE::Volume_Music() : GLOBAL_VALUE::Volume_Voice();
      EXPECT_EQ(stored, d.stored) << which << ", " << d.why;
      EXPECT_EQ(slider(which)->value, d.stored) << which << ", " << d.why;
    }
  }
  // A drag a few pixels inside an end is not the end.
  const UiBox music = boxOf("Settings/Screen/Volumes/Music/Slider");
  drag("Settings/Screen/Volumes/Music/Slider", music.max.x - 6.0f);
  EXPECT_LT(GLOBAL_VALUE::Volume_Music(), 1.0f);
  EXPECT_GT(GLOBAL_VALUE::Volume_Music(), 0.97f);

  // By keys, from just inside each end: one step reaches the end exactly and the next stays there.
  tap("Settings/Screen/Volumes/Music/Slider", 0.96f);
  ASSERT_EQ(settings->focusRow(), 0);
  for (int i = 0; i < 2; ++i) {
    press("right");
    EXPECT_EQ(GLOBAL_VALUE::Volume_Music(), 1.0f) << "step " << i;
  }
  tap("Settings/Screen/Volumes/Music/Slider", 0.04f);
  for (int i = 0; i < 2; ++i) {
    press("left");
    EXPECT_EQ(GLOBAL_VALUE::Volume_Music(), 0.0f) << "step " << i;
  }
  for (int i = 0; i < 12; ++i) press("right");
  EXPECT_EQ(GLOBAL_VALUE::Volume_Music(), 1.0f) << "ten steps up from 0";

  // And the pause panel of a real level, over its frozen street.
  ASSERT_TRUE(loadScene(w(), "Level1"));
  runSeconds(1.0);
  auto* panels = Panel_Fly_Controler::instance.get();
  ASSERT_NE(panels, nullptr);
  panels->btnPause_Game();  // asked for during the level's fade-in, it comes when that ends
  for (int frame = 0; frame < 60 * 5 && w().clock().timeScale() != 0.0f; ++frame) run(1);
  ASSERT_TRUE(panels->paused());
  for (const char* which : {"Music", "Voice"}) {
    const std::string path = std::string("UI/Panels/Pause/Box/") + which + "/Slider";
    for (const Drag& d : {drags[0], drags[1]}) {
      drag(path, d.x(boxOf(path)));
      const float stored =
          std::string(which) == "Music" ? GLOBAL_VALUE::Volume_Music() : GLOBAL_VALUE::Volume_Voice();
      EXPECT_EQ(stored, d.stored) << "pause panel " << which << ", " << d.why;
    }
  }
  restart();
  EXPECT_EQ(GLOBAL_VALUE::Volume_Music(), 0.0f) << "the end is what the next run reads";
  EXPECT_EQ(GLOBAL_VALUE::Volume_Voice(), 0.0f);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

TEST_F(SettingsScreen, TheEffectsVolumeHasOneNameOnTheSettingsScreenAndThePausePanel) {
  openMenu();
  const std::string onSettings = find("Settings/Screen/Volumes/Voice/Label")->getComponent<UiText>()->text;
  const std::string musicOnSettings =
      find("Settings/Screen/Volumes/Music/Label")->getComponent<UiText>()->text;
  EXPECT_EQ(onSettings, "EFFECTS");
  ASSERT_TRUE(loadScene(w(), "Level1"));
  run(3);
  SceneObject* label = find("UI/Panels/Pause/Box/Voice/Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getComponent<UiText>()->text, onSettings) << "the level's pause panel";
  EXPECT_EQ(find("UI/Panels/Pause/Box/Music/Label")->getComponent<UiText>()->text, musicOnSettings);
}

}  // namespace
