// The HUD of the level canvas (the real "UI" template) with a real fighter and two enemies: the
// health bars following blows, the caption, the help text, the fighter's name.

#include <gtest/gtest.h>

#include "combat/HealthSystem.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GlobalPlayerData.h"
#include "game/LevelFixture.h"
#include "platform/input/Input.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "ui/UIHelpText.h"

using namespace kb;

namespace {

// Builds the scene JSON for one enemy at `x` on the street line. `name` is the object name that
// `health` looks up, while `shown` is the text expected on the enemy bar; random naming is
// switched off so that text is fixed. Both are pasted in unescaped, so they must hold no quotes.
std::string thug(const char* name, const char* shown, float x) {
  return std::string("{\"template\": \"Enemies/Thug\", \"name\": \"") + name + "\", \"position\": [" +
         std::to_string(x) +
         ", 0, 0], \"overrides\": [{\"components\": [{\"type\": \"EnemyActions\", \"fields\": "
         "{\"pickARandomName\": false, \"enemyName\": \"" +
         shown + "\"}}]}]}";
}

class Hud : public test::LevelFixture {
 protected:
  void loadLevelHud() {
    loadText(
        "{\"name\": \"GameManager\", \"components\": [{\"type\": \"GameManager\"}]}, "
        "{\"template\": \"UI\"}, {\"template\": \"Player/Hero\", \"position\": [8, 0, 0]}, " +
        thug("T1", "Rocco", -4) + ", " + thug("T2", "Vinnie", -6) + ", " + test::floorJson(0.0f, 60.0f));
  }
  // Walks `path` down from the "UI" object, one child name per slash: "HUD/PlayerBar/Health" takes
  // three steps. The path must exist, since the result is a reference; a missing part ends the
  // walk and its path is reported.
  SceneObject& at(const char* path) {
    SceneObject* o = w().findObject("UI");
    for (std::string_view rest = path; o && !rest.empty();) {
      const auto slash = rest.find('/');
      const std::string_view part = rest.substr(0, slash);
      SceneObject* next = nullptr;
      // There is no break, so of several children with the same name the last one wins.
      for (Transform* c : o->transform().children())
        if (c->object().name() == part) next = &c->object();
      o = next;
      // The last part has no slash, and npos + 1 would wrap to 0 and search for that same part
      // again below itself; an empty rest ends the loop instead.
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  HealthSystem& health(const char* name) { return *w().findObject(name)->getComponent<HealthSystem>(); }
};

TEST_F(Hud, TheHealthBarsFollowBlowsAndTheEnemyBarShowsTheLastEnemyHit) {
  loadLevelHud();
  run(2);
  UiSlider& playerBar = *at("HUD/PlayerBar/Health").getComponent<UiSlider>();
  SceneObject& enemyBarObject = at("HUD/EnemyBar/Health");
  UiSlider& enemyBar = *enemyBarObject.getComponent<UiSlider>();
  UiText& enemyName = *at("HUD/EnemyBar/Name").getComponent<UiText>();
  EXPECT_FLOAT_EQ(playerBar.value, 1.0f);

  // One blow and the HUD state expected right after it. Damage adds up over the rows: the Hero
  // goes 100, 75, 25, and T1 goes 20, 15, 0, which gives bar values of 0.75 and then 0.
  struct Blow {
    const char* victim;
    int damage;
    float player, enemy;
    bool enemyShown;
    const char* name;
  };
  // The Hero has 100 points, each Thug 20.
  const Blow blows[] = {
      {"Hero", 25, 0.75f, 1.0f, true, "Rocco"},  // a player blow leaves the enemy bar as it was
      {"T1", 5, 0.75f, 0.75f, true, "Rocco"},
      {"T2", 10, 0.75f, 0.5f, true, "Vinnie"},  // the bar shows whichever enemy was hit last
      {"Hero", 50, 0.25f, 0.5f, true, "Vinnie"},
      {"T1", 15, 0.25f, 0.0f, true, "Rocco"},  // a kill leaves the bar up for 2 s
  };
  // Without this the first row could not expect "Rocco" at a full bar, because its blow lands on
  // the Hero.
  health("T1").SendUpdateEvent();  // the bar starts on the first enemy
  for (const Blow& b : blows) {
    SCOPED_TRACE(b.victim + std::string(" -") + std::to_string(b.damage));
    health(b.victim).SubstractHealth(b.damage);
    EXPECT_FLOAT_EQ(playerBar.value, b.player);
    EXPECT_FLOAT_EQ(enemyBar.value, b.enemy);
    EXPECT_EQ(enemyBarObject.activeSelf(), b.enemyShown);
    EXPECT_EQ(enemyName.text, b.name);
  }
  runSeconds(1.0);
  // T2 had 10 of 20 points left after the table, so 2 more leave 8, a bar value of 0.4.
  health("T2").SubstractHealth(2);  // another enemy within the 2 s
  EXPECT_EQ(enemyName.text, "Vinnie");
  EXPECT_FLOAT_EQ(enemyBar.value, 0.4f);
  // Now 2.1 s after T1's death but only 1.1 s after the blow to T2, so the hide that fires is the
  // one T1's death started.
  runSeconds(1.1);
  EXPECT_FALSE(enemyBarObject.activeSelf()) << "the earlier pending hide still clears the bar";
  EXPECT_EQ(enemyName.text, "");
}

TEST_F(Hud, TheCaptionNamesTheStoredLevelAndGoesAfterTwoAndAHalfSeconds) {
  // Stored before the canvas is loaded, so the caption can pick it up for its text.
  GLOBAL_VALUE::currentLevel(3);
  loadText("{\"template\": \"txtLevel_Canvas\"}");
  run(1);
  SceneObject* caption = w().findObject("Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->getComponent<UiText>()->text, "LEVEL : 3");
  // The two waits straddle the 2.5 s limit: about 2.4 s after loading the canvas is still there,
  // and about 2.6 s after it is gone.
  runSeconds(2.4);
  EXPECT_NE(w().findObject("txtLevel_Canvas"), nullptr);
  runSeconds(0.2);
  EXPECT_EQ(w().findObject("txtLevel_Canvas"), nullptr);
}

TEST_F(Hud, TheFightersNameComesFromTheChoiceAndStaysAuthoredWithoutOne) {
  loadLevelHud();
  EXPECT_EQ(at("HUD/PlayerBar/Name").getComponent<UiText>()->text, "FIGHTER");
  // The choice has to be made before the HUD is loaded again; the first load ran without one and
  // kept the template's text.
  GlobalPlayerData::PlayerName = "Jax";
  loadLevelHud();
  run(1);
  EXPECT_EQ(at("HUD/PlayerBar/Name").getComponent<UiText>()->text, "Jax");
}

class HelpText : public test::LevelFixture {
 protected:
  // The input object is shared between tests, so the keyboard override is cleared here, which also
  // runs when a test stops early.
  ~HelpText() override { Input::instance().setKeyboardOverride(std::nullopt); }
  // The text waits 1 s and then slides for 1 s. Its height of 96 is also the distance of the
  // slide, which the expected positions rely on.
  void load() {
    loadText(R"({"template": "InputManager"}, {"name": "Help", "components": [
        {"type": "UiRect", "fields": {"anchoredPosition": [0, -200], "size": [1500, 96]}},
        {"type": "UIHelpText", "fields": {"MenuDisplayTime": 1.0, "LerpTime": 1.0}}]})");
  }
};

TEST_F(HelpText, SlidesUpByItsHeightAfterItsTimeAndGoes) {
  load();
  UiRect& rect = *w().findObject("Help")->getComponent<UiRect>();
  runSeconds(0.9);
  EXPECT_FLOAT_EQ(rect.anchoredPosition.y, -200.0f);
  runSeconds(0.6);  // half way through the slide: smoothstep(0.5) = 0.5
  // Half of the 96 height is 48, so y should be near -152. The slide is fastest here, so the
  // tolerance of 4 leaves room for the frame on which the sample falls.
  EXPECT_NEAR(rect.anchoredPosition.y, -200.0f + 48.0f, 4.0f);
  runSeconds(0.6);
  EXPECT_EQ(w().findObject("Help"), nullptr);
}

TEST_F(HelpText, WithTouchInputOnADeviceWithoutKeysItGoesOnItsFirstFrame) {
  load();  // the input manager's creation resets the input: the device is set before its first frame
  Input::instance().setKeyboardOverride(false);
  Input::instance().setTouchScreenOverride(true);
  run(2);
  EXPECT_EQ(w().findObject("Help"), nullptr);
  Input::instance().setTouchScreenOverride(std::nullopt);
}

}  // namespace
