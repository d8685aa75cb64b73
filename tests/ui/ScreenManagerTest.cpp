// The screen manager in a small scene: the screen table looked up by name, the fade overlay, the
// action button's states, the surviving canvas across a reload, and the game-over screen's restart.

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/LevelFixture.h"
#include "platform/ui/UiImage.h"
#include "player/ActionButton.h"
#include "player/IScreenManager.h"
#include "player/InputManager.h"
#include "ui/UIFader.h"
#include "ui/UIManager.h"

using namespace kb;

namespace {

// Two entries named "GameOver" (A first, B second), the touch controls, an entry without a panel, and
// an object outside the table.
const char* kScreens = R"({"name": "UI", "tag": "UI", "components": [{"type": "UIManager", "fields": {
    "UI_fader": "UI/Fader",
    "UIMenus": [{"UI_Name": "GameOver", "UI_Gameobject": "UI/A"}, {"UI_Name": "GameOver", "UI_Gameobject": "UI/B"},
                {"UI_Name": "TouchScreenControls", "UI_Gameobject": "UI/T"}, {"UI_Name": "Hole"},
                {"UI_Name": "Shop", "UI_Gameobject": "UI/S"}],
    "btnPickUp": "UI/Lift", "btnThrow": "UI/Throw",
    "btnColor": [[255, 255, 255, 102], [255, 204, 0, 255]]}}],
  "children": [{"name": "A"}, {"name": "B"}, {"name": "T"}, {"name": "S"}, {"name": "Other"},
    {"name": "Fader", "components": [{"type": "UiRect"}, {"type": "UiImage", "fields": {"color": [0, 0, 0, 0]}},
                                     {"type": "UIFader", "fields": {"img": "UI/Fader"}}]},
    {"name": "Lift", "components": [{"type": "UiImage"}]},
    {"name": "Throw", "components": [{"type": "UiImage"}]}]})";

class ScreenManager : public test::LevelFixture {
 protected:
  ScreenManager() { ActionButton::reset(); }
  ~ScreenManager() override { ActionButton::reset(); }
  UIManager& ui() { return *UIManager::instance.get(); }
  SceneObject& child(const char* name) {
    SceneObject* ui = w().findObject("UI");
    if (ui)
      for (Transform* c : ui->transform().children())
        if (c->object().name() == name) return c->object();
    ADD_FAILURE() << "no " << name << "\n" << logs.text();
    std::abort();
  }
  bool on(const char* name) { return child(name).activeSelf(); }
  UiImage& overlay() { return *child("Fader").getComponent<UiImage>(); }
};

TEST_F(ScreenManager, ShowsTheLastEntryOfANameReturnsTheFirstAndSwitchesTheRestOff) {
  loadText(kScreens);
  ASSERT_TRUE(UIManager::instance);
  EXPECT_EQ(IScreenManager::instance(), &ui()) << "published for the fighter's combat code";
  EXPECT_TRUE(logs.contains("Null ref found in UI with name: Hole")) << "creation switches every screen off";
  for (const char* n : {"A", "B", "T", "S"}) EXPECT_FALSE(on(n)) << n;
  EXPECT_TRUE(on("Other"));

  ui().ShowMenu("Shop", true);
  ui().ShowMenu("GameOver", true);
  EXPECT_FALSE(on("A"));
  EXPECT_TRUE(on("B")) << "the last entry called GameOver is shown";
  EXPECT_FALSE(on("S")) << "every other screen was switched off first";
  EXPECT_TRUE(on("Other")) << "objects outside the table are left alone";
  EXPECT_EQ(ui().GetPanel_by_Name("GameOver"), &child("A")) << "the lookup returns the first entry";
  EXPECT_EQ(ui().GetPanel_by_Name("Nothing"), nullptr);

  ui().ShowMenu("TouchScreenControls", false);
  EXPECT_TRUE(on("T"));
  EXPECT_TRUE(on("B")) << "without disableAllScreens the other screens stay as they were";

  ui().CloseMenu("GameOver");
  EXPECT_FALSE(on("A"));
  EXPECT_FALSE(on("B"));
  EXPECT_TRUE(on("T"));

  logs.clear();
  ui().ShowMenu("Nowhere", false);
  EXPECT_TRUE(logs.contains("no menu found with name: Nowhere"));
}

TEST_F(ScreenManager, ShowingAScreenFadesTheOverlayInAfterItsDelayAndAMissingNameStillFades) {
  loadText(kScreens);
  ui().ShowMenu("Nowhere", true);
  run(12);  // 0.2 s: still in the start delay, the overlay untouched
  EXPECT_FLOAT_EQ(overlay().color.a, 0.0f);
  run(7);  // past 0.3 s: fully opaque, then clearing
  EXPECT_TRUE(overlay().enabled());
  EXPECT_GT(overlay().color.a, 0.9f);
  runSeconds(0.5);
  EXPECT_GT(overlay().color.a, 0.35f);
  EXPECT_LT(overlay().color.a, 0.65f);
  runSeconds(0.6);
  EXPECT_FLOAT_EQ(overlay().color.a, 0.0f);
  EXPECT_FALSE(overlay().enabled()) << "a fade-in disables the overlay at its end";
}

TEST_F(ScreenManager, AFadeHoldsWhileTheGameIsPausedAndAFadeOutStaysCovering) {
  loadText(kScreens);
  ui().FadeScreen(true, 0.5f, 0.0f);
  run(15);
  w().clock().setTimeScale(0.0f);
  run(1);  // the frame's write of the step already taken
  const float half = overlay().color.a;
  EXPECT_GT(half, 0.3f);
  run(60);
  EXPECT_FLOAT_EQ(overlay().color.a, half) << "fades run on game time";
  w().clock().setTimeScale(1.0f);
  runSeconds(0.5);
  EXPECT_FLOAT_EQ(overlay().color.a, 1.0f);
  EXPECT_TRUE(overlay().enabled());
}

TEST_F(ScreenManager, TheActionButtonFollowsTheStatesTheCombatCodeAsksFor) {
  loadText(kScreens);
  run(1);
  UiImage& lift = *child("Lift").getComponent<UiImage>();
  UiImage& thrw = *child("Throw").getComponent<UiImage>();
  EXPECT_TRUE(on("Lift")) << "the first frame shows the idle lift button";
  EXPECT_FALSE(on("Throw"));
  EXPECT_FLOAT_EQ(lift.color.a, 0.4f);

  struct Case {
    int status;
    bool pickup, thrown, liftOn, throwOn;
    float liftAlpha, throwAlpha;
  };
  // A lift in order: an enemy comes within reach, is lifted, thrown, and the fighter is alone again;
  // a value outside 0..2 changes nothing.
  const Case cases[] = {
      {1, true, false, true, false, 1.0f, 1.0f},  {2, false, true, false, true, 1.0f, 1.0f},
      {7, false, true, false, true, 1.0f, 1.0f},  {-1, false, true, false, true, 1.0f, 1.0f},
      {0, false, false, true, false, 0.4f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The fighter's combat code sets the offer on ActionButton; values it does not have are asked of
    // the screen manager directly (they change nothing there).
    if (c.status >= 0 && c.status <= 2)
      ActionButton::btnPickUp_Show(w(), c.status);
    else
      IScreenManager::instance()->btnPickUp_Show(c.status);
    EXPECT_EQ(ui().isBtnPickupShowed(), c.pickup);
    EXPECT_EQ(ui().isBtnThrowShowed(), c.thrown);
    EXPECT_EQ(on("Lift"), c.liftOn);
    EXPECT_EQ(on("Throw"), c.throwOn);
    EXPECT_FLOAT_EQ(lift.color.a, c.liftAlpha);
    EXPECT_FLOAT_EQ(thrw.color.a, c.throwAlpha);
  }
  EXPECT_FLOAT_EQ(thrw.color.b, 0.0f) << "the active tint, 8-bit channels to 0..1";
}

TEST_F(ScreenManager, ACanvasKeptFromTheLastSceneStaysAndClearsItsScreensForTheNewOne) {
  loadText(kScreens, "First");
  UIManager* first = UIManager::instance.get();
  first->ShowMenu("GameOver", true);
  runSeconds(1.5);  // its fade-in is over
  first->FadeScreen(true, 0.1f, 0.0f);
  runSeconds(0.3);
  ASSERT_FLOAT_EQ(overlay().color.a, 1.0f);
  loadText(kScreens, "Second");
  // The new scene's own canvas is gone from the frame it arrives in: it never draws its stand-in
  // name and help over the kept one (it is destroyed at the frame's end, after drawing).
  int drawn = 0;
  for (SceneObject* canvas : w().findAllWithTag("UI")) drawn += canvas->activeInHierarchy() ? 1 : 0;
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(first->object().activeInHierarchy());
  run(2);
  EXPECT_EQ(UIManager::instance.get(), first) << "the first canvas survives; the new one removed itself";
  EXPECT_EQ(w().findComponents<UIManager>().size(), 1u);
  EXPECT_FALSE(on("B")) << "the old scene's game-over screen is not left over the new scene";
  runSeconds(0.6);
  EXPECT_FLOAT_EQ(overlay().color.a, 0.0f) << "the covering fade of the restart clears";
}

TEST_F(ScreenManager, TheMenuSceneRemovesACanvasKeptFromALevel) {
  loadText(kScreens, "Level");
  loadText(R"({"name": "Menu", "components": [{"type": "MenuManager"}]})", "Menu");
  run(1);
  EXPECT_EQ(UIManager::instance.get(), nullptr);
  EXPECT_EQ(IScreenManager::instance(), nullptr);
  EXPECT_EQ(w().findWithTag("UI"), nullptr);
}

}  // namespace
