// Level 1 drawn offscreen at the desktop window size and at a phone-sized 960 x 540: the HUD, the
// pause panel once it has dropped in and the game-over screen, each checked in the pixels where the
// layout puts its parts. The pictures are written to the build's screenshots folder (the copies under
// docs/evidence/screens come from here).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "combat/HealthSystem.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "game/Revive_Manager.h"
#include "platform/content/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

struct WindowSize {
  int width, height;
};
void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

using ColourTest = std::function<bool(const Color&)>;

// Colour classes with room for lighting, blending and the sliced sprites' shading.
bool barRed(const Color& c) { return c.r > 0.7f && c.r - c.g > 0.35f && c.r - c.b > 0.3f; }
bool barOrange(const Color& c) { return c.r > 0.75f && c.g > 0.4f && c.g < 0.8f && c.b < 0.35f; }
bool portraitOrange(const Color& c) { return c.r > 0.75f && c.g > 0.35f && c.g < 0.7f && c.b < 0.35f; }
bool green(const Color& c) { return c.g > 0.55f && c.g - c.r > 0.2f && c.g - c.b > 0.1f; }
bool blue(const Color& c) { return c.b > 0.6f && c.b - c.r > 0.3f; }
bool gold(const Color& c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.5f; }
bool light(const Color& c) { return std::min({c.r, c.g, c.b}) > 0.75f; }
bool dark(const Color& c) { return std::max({c.r, c.g, c.b}) < 0.2f; }
float brightness(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

/// A drawn frame and the questions asked of its pixels (boxes in window pixels, y down).
struct Shot {
  Image image;
  /// Share of the pixels inside `box` that pass `test`.
  float share(const UiBox& box, const ColourTest& test) const {
    int hits = 0, total = 0;
    for (int y = std::max(0, int(box.min.y)); y < std::min(image.height, int(box.max.y)); ++y)
      for (int x = std::max(0, int(box.min.x)); x < std::min(image.width, int(box.max.x)); ++x) {
        hits += test(image.at(x, y)) ? 1 : 0;
        ++total;
      }
    return total ? float(hits) / float(total) : 0.0f;
  }
  Color mean(const UiBox& box) const {
    return image.average(int(box.min.x), int(box.min.y), int(box.size().x), int(box.size().y));
  }
  /// Share of the row through the middle of `box` whose pixels pass `test`: how much of a bar is full.
  float rowShare(const UiBox& box, const ColourTest& test) const {
    const float y = box.center().y;
    return share({{box.min.x, y - 1.0f}, {box.max.x, y + 1.0f}}, test);
  }
};

/// `box` shrunk by fractions of its size on each side (left, top, right, bottom).
UiBox part(const UiBox& box, float left, float top, float right, float bottom) {
  const Vec2 s = box.size();
  return {{box.min.x + s.x * left, box.min.y + s.y * top},
          {box.max.x - s.x * right, box.max.y - s.y * bottom}};
}

bool overlaps(const UiBox& a, const UiBox& b) { return !a.intersect(b).empty(); }

class LevelScreens : public test::LevelFixture, public ::testing::WithParamInterface<WindowSize> {
 protected:
  LevelScreens() : m_previousWindow(RenderSystem::windowSettings()) {
    RenderSystem::windowSettings().width = GetParam().width;
    RenderSystem::windowSettings().height = GetParam().height;
    // A touchscreen laptop: the keys' help and the touch controls are both on screen.
    Input::instance().setTouchScreenOverride(true);
    Input::instance().setKeyboardOverride(true);
  }
  ~LevelScreens() override {
    Input::instance().setTouchScreenOverride(std::nullopt);
    Input::instance().setKeyboardOverride(std::nullopt);
    RenderSystem::windowSettings() = m_previousWindow;
  }

  /// Level 1 as shipped, past its caption.
  void loadLevel1() {
    w().requireSystem<InputSystem>();  // keys reach the frame as in the game
    GLOBAL_VALUE::currentLevel(1);
    ASSERT_TRUE(loadScene(w(), "Level1"));
    runSeconds(3.0);
    ASSERT_NE(UIManager::instance.get(), nullptr);
    fighter = w().findWithTag("Player");
    ASSERT_NE(fighter, nullptr);
  }
  SceneObject* ui(const std::string& path) {
    SceneObject* root = w().findObject("UI");
    SceneObject* o = root ? root->findChild(path) : nullptr;
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  UiBox box(const std::string& path) {
    SceneObject* o = ui(path);
    return o ? o->getComponent<UiRect>()->screenRect() : UiBox{};
  }
  /// Draws the world as it is now into build/.../screenshots/<name>-<width>.png and reads it back; an
  /// empty image when no GL context can be made here.
  Shot shoot(const std::string& name) {
    const std::filesystem::path dir = KB_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::string file = (dir / (name + "-" + std::to_string(GetParam().width) + ".png")).string();
    std::filesystem::remove(file);
    Shot shot;
    if (!w().requireSystem<RenderSystem>().saveScreenshot(w(), file)) return shot;
    shot.image = Image::loadFile(file);
    EXPECT_EQ(shot.image.width, GetParam().width) << file;
    EXPECT_EQ(shot.image.height, GetParam().height) << file;
    std::printf("screenshot: %s\n", file.c_str());
    return shot;
  }
  /// Removes a picture taken only to compare with (it would repeat another one).
  void forget(const std::string& name) {
    std::filesystem::remove(std::filesystem::path(KB_SCREENSHOT_DIR) /
                            (name + "-" + std::to_string(GetParam().width) + ".png"));
  }
  bool noGl() const { return logs.contains("no offscreen GL context"); }
  /// Every active rectangle under `path` lies inside the window.
  void expectOnScreen(const std::string& path) { expectOnScreen(ui(path)); }
  void expectOnScreen(SceneObject* top) {
    const UiBox screen{{-0.5f, -0.5f}, {GetParam().width + 0.5f, GetParam().height + 0.5f}};
    std::vector<SceneObject*> open{top};
    while (!open.empty()) {
      SceneObject* o = open.back();
      open.pop_back();
      if (!o || !o->activeInHierarchy()) continue;
      if (auto* r = o->getComponent<UiRect>()) {
        const UiBox b = r->screenRect();
        EXPECT_TRUE(screen.contains(b.min) && screen.contains(b.max))
            << o->path() << " [" << b.min.x << ", " << b.min.y << "] - [" << b.max.x << ", " << b.max.y
            << "]";
      }
      for (Transform* c : o->transform().children()) open.push_back(&c->object());
    }
  }
  /// Presses and releases a key of the input script.
  void press(const std::string& key) {
    ASSERT_TRUE(queueScriptCommand("key down " + key, nullptr));
    run(1);
    ASSERT_TRUE(queueScriptCommand("key up " + key, nullptr));
    run(1);
  }
  /// The face of a button: a band at its left end, clear of its centred label.
  UiBox face(const std::string& button) { return part(box(button), 0.06f, 0.3f, 0.82f, 0.3f); }

  SceneObject* fighter = nullptr;

 private:
  WindowSettings m_previousWindow;
};

TEST_P(LevelScreens, TheHudShowsTheBarsNameAndPortraitOnScreenAndTheBarsFollowBlows) {
  loadLevel1();
  UiSlider* playerSlider = ui("HUD/PlayerBar/Health")->getComponent<UiSlider>();
  // Nothing of the HUD or the touch controls leaves a phone-sized window, and the keys' help sits
  // clear of the bars above it.
  expectOnScreen("HUD");
  expectOnScreen("TouchScreenControls");
  ASSERT_NE(ui("HUD/HelpText"), nullptr);
  EXPECT_FALSE(overlaps(box("HUD/HelpText"), box("HUD/PlayerBar")));
  EXPECT_FALSE(overlaps(box("HUD/HelpText"), box("HUD/EnemyBar")));

  const Shot before = shoot("hud-level1");
  if (noGl()) GTEST_SKIP() << logs.text();
  ASSERT_FALSE(before.image.empty()) << logs.text();

  // The fighter's bar: red across its track, as full as its slider.
  const UiBox track = box("HUD/PlayerBar/Health");
  const float full = playerSlider->value;
  EXPECT_GT(before.share(part(box("HUD/PlayerBar/Health/Fill"), 0.04f, 0.3f, 0.04f, 0.3f), barRed), 0.9f);
  EXPECT_NEAR(before.rowShare(track, barRed), full, 0.06f);
  // The name is drawn text (light strokes, not a fill) and the portrait's orange disc is round it.
  EXPECT_FALSE(ui("HUD/PlayerBar/Name")->getComponent<UiText>()->text.empty());
  const float nameInk = before.share(box("HUD/PlayerBar/Name"), light);
  EXPECT_GT(nameInk, 0.01f);
  EXPECT_LT(nameInk, 0.7f);
  const UiBox disc = box("HUD/PlayerBar/Portrait");
  EXPECT_GT(before.share(part(disc, 0.42f, 0.04f, 0.42f, 0.86f), portraitOrange), 0.8f) << "the disc's top";
  EXPECT_GT(before.share(box("HUD/PlayerBar/Portrait/Icon"), portraitOrange), 0.0f);
  EXPECT_LT(before.share(box("HUD/PlayerBar/Portrait/Icon"), portraitOrange), 0.6f) << "the picture on it";
  // The keys' help is readable text on its dark band.
  EXPECT_GT(before.share(box("HUD/HelpText/Text"), light), 0.015f);

  // A blow to the fighter and one to an enemy.
  fighter->getComponent<HealthSystem>()->SubstractHealth(45);
  HealthSystem* enemy = nullptr;
  for (SceneObject* e : w().findAllWithTag("Enemy"))
    if (auto* h = e->getComponent<HealthSystem>(); h && e->activeInHierarchy() && !enemy) enemy = h;
  ASSERT_NE(enemy, nullptr);
  enemy->SubstractHealth(enemy->MaxHp / 2);
  run(2);
  const Shot after = shoot("hud-level1-blows");
  ASSERT_FALSE(after.image.empty()) << logs.text();
  const float left = playerSlider->value;
  EXPECT_LT(left, full - 0.3f);
  EXPECT_NEAR(after.rowShare(track, barRed), left, 0.06f) << "the red part shrank with the slider";
  EXPECT_LT(after.share(part(track, 0.9f, 0.3f, 0.03f, 0.3f), barRed), 0.05f) << "the track's end is empty";

  UiSlider* enemySlider = ui("HUD/EnemyBar/Health")->getComponent<UiSlider>();
  ASSERT_TRUE(enemySlider->object().activeSelf()) << "the struck enemy's bar shows";
  EXPECT_NEAR(after.rowShare(box("HUD/EnemyBar/Health"), barOrange), enemySlider->value, 0.06f);
  EXPECT_LT(enemySlider->value, 0.75f);
  EXPECT_FALSE(ui("HUD/EnemyBar/Name")->getComponent<UiText>()->text.empty());
  EXPECT_GT(after.share(box("HUD/EnemyBar/Name"), light),
            before.share(box("HUD/EnemyBar/Name"), light) + 0.01f)
      << "the enemy's name is drawn";
}

TEST_P(LevelScreens, ThePausePanelArrivesOverTheFrozenGameWithItsSlidersWhereTheLayoutSays) {
  loadLevel1();
  const Shot playing = shoot("hud-level1-unpaused");
  if (noGl()) GTEST_SKIP() << logs.text();
  press("escape");
  runSeconds(Panel_Fly_Controler::kFreezeDelay + 0.2);
  ASSERT_EQ(w().clock().timeScale(), 0.0f) << "the panel has arrived and the game froze";
  const UiBox panel = box("Panels/Pause/Box");
  expectOnScreen("Panels/Pause");
  EXPECT_NEAR(panel.center().x, GetParam().width / 2.0f, 1.0f);
  EXPECT_NEAR(panel.center().y, GetParam().height / 2.0f, 1.0f) << "dropped all the way in";

  const Shot shot = shoot("pause-level1");
  ASSERT_FALSE(shot.image.empty()) << logs.text();
  // The box's dark face fills its margins (beside the slider labels) and its title is gold.
  EXPECT_GT(shot.share(part(panel, 0.02f, 0.3f, 0.94f, 0.3f), dark), 0.95f);
  EXPECT_GT(shot.share(part(panel, 0.1f, 0.91f, 0.1f, 0.03f), dark), 0.95f) << "under the buttons";
  EXPECT_GT(shot.share(box("Panels/Pause/Box/Title"), gold), 0.05f);

  // The sliders show the stored volumes: music half full, voice full, each handle at its value.
  const float music = ui("Panels/Pause/Box/Music/Slider")->getComponent<UiSlider>()->value;
  const float voice = ui("Panels/Pause/Box/Voice/Slider")->getComponent<UiSlider>()->value;
  EXPECT_FLOAT_EQ(music, 0.5f);
  EXPECT_FLOAT_EQ(voice, 1.0f);
  for (const char* name : {"Music", "Voice"}) {
    SCOPED_TRACE(name);
    const std::string s = std::string("Panels/Pause/Box/") + name + "/Slider";
    const float value = ui(s)->getComponent<UiSlider>()->value;
    const UiBox trackBox = box(s + "/Track"), handle = box(s + "/Handle");
    EXPECT_NEAR(handle.center().x, trackBox.min.x + value * trackBox.size().x, 2.0f);
    EXPECT_GT(shot.share(part(handle, 0.3f, 0.3f, 0.3f, 0.3f), light), 0.9f) << "the white handle";
    const UiBox filled{{trackBox.min.x + 6.0f, trackBox.min.y}, {handle.min.x - 2.0f, trackBox.max.y}};
    EXPECT_GT(shot.share(part(filled, 0.0f, 0.3f, 0.0f, 0.3f), green), 0.9f) << "the green fill up to it";
    if (value < 0.9f) {
      const UiBox empty{{handle.max.x + 2.0f, trackBox.min.y}, {trackBox.max.x - 6.0f, trackBox.max.y}};
      EXPECT_LT(shot.share(empty, green), 0.05f) << "no fill past the handle";
    }
    EXPECT_GT(shot.share(box(std::string("Panels/Pause/Box/") + name + "/Label"), light), 0.015f);
  }
  EXPECT_GT(shot.share(face("Panels/Pause/Box/Resume"), green), 0.9f);
  EXPECT_GT(shot.share(face("Panels/Pause/Box/Restart"), barRed), 0.9f);
  EXPECT_GT(shot.share(face("Panels/Pause/Box/Menu"), blue), 0.9f);
  for (const char* button : {"Resume", "Restart", "Menu"})
    EXPECT_GT(shot.share(box(std::string("Panels/Pause/Box/") + button + "/Label"), light), 0.02f) << button;

  // Beside the box the street shows through the dimmed backdrop, and nothing there moves.
  const UiBox street =
      part({{0.0f, 0.0f}, {panel.min.x, float(GetParam().height)}}, 0.05f, 0.35f, 0.05f, 0.35f);
  EXPECT_LT(brightness(shot.mean(street)), 0.6f * brightness(playing.mean(street)));
  const Vec3 at = fighter->transform().position();
  runSeconds(1.0);
  EXPECT_EQ(fighter->transform().position(), at);
  const Shot later = shoot("pause-level1-later");
  ASSERT_FALSE(later.image.empty());
  const Color a = shot.mean(street), b = later.mean(street);
  EXPECT_NEAR(a.r, b.r, 0.01f);
  EXPECT_NEAR(a.g, b.g, 0.01f);
  EXPECT_NEAR(a.b, b.b, 0.01f);
  forget("hud-level1-unpaused");
  forget("pause-level1-later");
}

TEST_P(LevelScreens, TheGameOverScreenShowsItsTitleAndButtonsAfterTheFightersDeath) {
  loadLevel1();
  fighter->getComponent<HealthSystem>()->SubstractHealth(100000);
  runSeconds(1.0);
  if (eventCount("reviveOffered") > 0) Revive_Manager::instance.get()->btnNo_Revive();  // NO THANKS
  SceneObject* gameOver = UIManager::instance.get()->GetPanel_by_Name("GameOver");
  ASSERT_NE(gameOver, nullptr);
  for (int frame = 0; frame < 60 * 6 && !gameOver->activeSelf(); ++frame) run(1);
  ASSERT_TRUE(gameOver->activeSelf()) << "the game-over screen shows after the death\n" << logs.text();
  runSeconds(1.5);  // the fade has cleared
  expectOnScreen("GameOver");
  const Shot shot = shoot("gameover-level1");
  if (noGl()) GTEST_SKIP() << logs.text();
  ASSERT_FALSE(shot.image.empty()) << logs.text();
  EXPECT_GT(shot.share(box("GameOver/Title"), [](const Color& c) { return c.r > 0.7f && c.b < 0.5f; }), 0.05f)
      << "the title in its colour pulse";
  EXPECT_GT(shot.share(box("GameOver/Subtitle"), light), 0.02f);
  EXPECT_GT(shot.share(face("GameOver/Restart"), barRed), 0.9f);
  EXPECT_GT(shot.share(face("GameOver/Menu"), blue), 0.9f);
  EXPECT_FALSE(overlaps(box("GameOver/Restart"), box("GameOver/Menu")));
  EXPECT_GT(shot.share(box("GameOver/Menu/Label"), light), 0.015f);
}

// Build index 0 at a desktop, a 4:3, a wide phone and an upright phone window: the menu's logo and a
// bar that fills with the 5 s wait, both inside the window, until the menu loads.
class StartupScreen : public LevelScreens {};

TEST_P(StartupScreen, TheLogoAndABarFillingWithTheWaitShowUntilTheMenuLoads) {
  ASSERT_TRUE(loadBuildIndex(w(), 0));
  run(1);
  ASSERT_EQ(activeSceneName(w()), "Startup");
  SceneObject* root = w().findObject("Startup");
  ASSERT_NE(root, nullptr);
  SceneObject* logo = root->findChild("Title");
  SceneObject* bar = root->findChild("Loading/Bar");
  ASSERT_TRUE(logo && bar);
  auto* slider = bar->getComponent<UiSlider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_NEAR(slider->value, 0.0f, 0.02f);
  runSeconds(2.5);
  EXPECT_NEAR(slider->value, 0.5f, 0.02f) << "the bar follows the wait";
  expectOnScreen(root);
  const UiBox barBox = bar->getComponent<UiRect>()->screenRect();
  const UiBox logoBox = logo->getComponent<UiRect>()->screenRect();
  EXPECT_FALSE(overlaps(barBox, logoBox));
  const UiText& shown = *logo->getComponent<UiText>();
  struct Look {
    std::string text, font;
    float size, outline;
    Color color, outlineColor;
    bool operator==(const Look&) const = default;
  };
  const auto lookOf = [](const UiText& t) {
    return Look{t.text, t.font, t.fontSize, t.outlineWidth, t.color, t.outlineColor};
  };
  const Look logoLook = lookOf(shown);
  const Shot shot = shoot("startup");
  if (!noGl()) {
    ASSERT_FALSE(shot.image.empty()) << logs.text();
    EXPECT_GT(shot.share(logoBox, gold), 0.1f) << "the logo's letters";
    const UiBox filled = part(barBox, 0.05f, 0.0f, 0.55f, 0.0f);
    const UiBox empty = part(barBox, 0.55f, 0.0f, 0.05f, 0.0f);
    EXPECT_GT(shot.rowShare(filled, gold), 0.9f) << "the first half of the bar is full";
    EXPECT_LT(shot.rowShare(empty, gold), 0.1f) << "the second half is still empty";
  }
  runSeconds(2.4);
  EXPECT_GT(slider->value, 0.97f);
  EXPECT_EQ(activeSceneName(w()), "Startup");
  runSeconds(0.2);
  ASSERT_EQ(activeSceneName(w()), "Menu");
  // The logo is the menu's title: the same words, font, size and colours.
  SceneObject* title = w().findObject("Menu");
  title = title ? title->findChild("Title/Title") : nullptr;
  ASSERT_NE(title, nullptr);
  const Look menuLook = lookOf(*title->getComponent<UiText>());
  EXPECT_TRUE(logoLook == menuLook) << logoLook.text << " in " << logoLook.font << " against "
                                    << menuLook.text << " in " << menuLook.font;
  EXPECT_EQ(logoLook.text, "KERBSIDE");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, StartupScreen,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{1024, 768},
                                           WindowSize{1560, 720}, WindowSize{720, 1520}),
                         [](const ::testing::TestParamInfo<WindowSize>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

INSTANTIATE_TEST_SUITE_P(WindowSizes, LevelScreens,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{960, 540}),
                         [](const ::testing::TestParamInfo<WindowSize>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
