// A level's set-up on creation: the fighter placed by the spawn point, the game manager's variant tuning
// and camera style, LevelInit's settings and missing services.

#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "game/GameSettings.h"
#include "game/GlobalPlayerData.h"
#include "game/LevelData.h"
#include "platform/content/Content.h"
#include "player/InputManager.h"

using namespace kb;

namespace {

// The fighter's level: a game manager (its link), and the spawn point.
const std::string kSpawn =
    "{\"name\": \"GameManager\", \"components\": [{\"type\": \"GameManager\"}]},"
    "{\"name\": \"Spawn\", \"position\": [3, 0, 1], \"components\": [{\"type\": \"PlayerSpawnPoint\", "
    "\"fields\": "
    "{\"defaultPlayerPrefab\": {\"template\": \"Player/Hero\"}}}]}";

class LevelStart : public test::LevelFixture {
 protected:
  // Returns every object with the tag, so a fighter placed twice shows up as a wrong count instead
  // of being hidden behind the first match.
  std::vector<SceneObject*> fighters() { return w().findAllWithTag("Player"); }
};

TEST_F(LevelStart, TheSpawnPointPlacesTheChosenFighterOrTheDefault) {
  struct Case {
    const char* name;
    const char* chosen;   // template chosen in GlobalPlayerData, or nullptr
    const char* already;  // a "Player" in the scene before the spawn point, or nullptr
    const char* want;     // the fighter placed
    bool warned;
  };
  // With nothing chosen, the spawn point's own prefab, Player/Hero, decides. The last two rows
  // differ only in who already stands in the scene: a Hero is kept, a Rika has to give way to the
  // default.
  const Case cases[] = {
      {"nothing chosen", nullptr, nullptr, "Hero", false},
      {"a chosen fighter of the data", "Player/Rika", nullptr, "Rika", false},
      {"the same fighter already there is kept", nullptr, "Player/Hero", "Hero", false},
      {"another fighter already there is replaced", nullptr, "Player/Rika", "Hero", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run in one world, so a fighter chosen in an earlier row would otherwise carry over
    // into the next.
    GlobalPlayerData::reset();
    if (c.chosen) GlobalPlayerData::Player1Prefab = Content::of(w()).loadTemplate(c.chosen);
    std::string scene = test::floorJson() + ",";
    // Placed at x = 9, away from the spawn point at (3, 0, 1), so the position check below also
    // proves that a fighter who is kept gets moved to the spawn point.
    if (c.already) scene += std::string("{\"template\": \"") + c.already + "\", \"position\": [9, 0, 0]},";
    // Cleared in each pass, so the warnings counted below belong to this case alone.
    logs.clear();
    loadText(scene + kSpawn, c.name);
    auto f = fighters();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->name(), c.want);
    EXPECT_NEAR(glm::length(f[0]->transform().position() - Vec3(3, 0, 1)), 0.0f, 1e-4f);
    // Every row has `warned` false, so each of these set-ups has to pass without a warning.
    EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), c.warned ? 1 : 0) << logs.text();
    // The HUD names the fighter placed, chosen in the shop or not.
    auto data = Content::of(w()).loadData<LevelData>("LevelData");
    ASSERT_TRUE(data);
    // The expected object name is also the key into the catalogue, which ties the name and
    // portrait shown to the fighter really placed and not to the one chosen.
    const CharacterData* entry = data->characterByPrefabName(c.want);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(GlobalPlayerData::PlayerName, entry->displayName());
    EXPECT_EQ(GlobalPlayerData::PlayerHUDPortrait.path, entry->Icon.path);
  }
}

TEST_F(LevelStart, AChosenFighterTheDataDoesNotHoldFallsBackToTheFirstWithOneLine) {
  // Made in the world directly and not loaded from content, so the catalogue has no entry for it.
  // It bears the Player tag, yet the single fighter found below must be Hero, so neither the
  // prototype nor a copy of it may count as one.
  SceneObject& stranger = w().createPrototype("Stranger");
  stranger.setTag("Player");
  GlobalPlayerData::Player1Prefab = &stranger;
  loadText(test::floorJson() + "," + kSpawn);
  auto f = fighters();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0]->name(), "Hero") << "the catalogue's first fighter";
  EXPECT_EQ(logs.count("the chosen fighter 'Stranger' is not in LevelData"), 1) << logs.text();
}

TEST_F(LevelStart, NoFighterAndNoDefaultIsTheAuthoredLineAndNoPlayer) {
  // Leaves out defaultPlayerPrefab, and nothing is chosen in GlobalPlayerData, so both sources of
  // a fighter are empty.
  loadText(test::floorJson() + ",{\"name\": \"Spawn\", \"components\": [{\"type\": \"PlayerSpawnPoint\"}]}");
  EXPECT_TRUE(fighters().empty());
  // The two spaces before "playerSpawnPoint" belong to the expected text, and tidying them here
  // would break the match.
  EXPECT_EQ(logs.count("Please assign a default player prefab in the  playerSpawnPoint"), 1) << logs.text();
}

TEST_F(LevelStart, TheGameManagerTakesTheVariantsTuningAndPlacesTheRigByItsCameraStyle) {
  struct Case {
    int gameSelect;
    int cameraPos;  // written over the variant's, -1 keeps it
    Vec3 wantRig;
    int wantHitPlayer;
  };
  // Variant 0 sends the rig to "Normal" at (1, 2, 3) and variant 1 to "PickUp" at (4, 5, 6). The
  // third row forces camera style 2 on variant 0, which matches neither mark, so the rig stays
  // where the scene put it, at (9, 9, 9).
  const Case cases[] = {{0, -1, {1, 2, 3}, 1}, {1, -1, {4, 5, 6}, 2}, {0, 2, {9, 9, 9}, 1}};
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  // The game manager reads the same data object the cases write to, so a full copy is kept to undo
  // one case's changes before the next and again at the end.
  const LevelData original = *data;
  for (const Case& c : cases) {
    // Gives -1, 9 and 2 for the three rows, so a failure message tells them apart.
    SCOPED_TRACE(c.gameSelect * 10 + c.cameraPos);
    *data = original;
    data->gameSelect = c.gameSelect;
    if (c.cameraPos >= 0) data->myReskinJob[c.gameSelect].myReskin_Job_Setting.CameraPos = c.cameraPos;
    // The camera is a child of "Rig", and it is the parent's position that the test follows. The
    // two trsCamera fields name their marks by object name, so these names must match the objects
    // in the same text.
    loadText(
        "{\"name\": \"Normal\", \"position\": [1, 2, 3]}, {\"name\": \"PickUp\", \"position\": [4, 5, 6]},"
        "{\"name\": \"Rig\", \"position\": [9, 9, 9], \"children\": [{\"name\": \"Cam\", \"tag\": "
        "\"MainCamera\", "
        "\"components\": [{\"type\": \"Camera\"}]}]},"
        "{\"name\": \"GameManager\", \"components\": [{\"type\": \"GameManager\", \"fields\": "
        "{\"trsCamera_Nor\": \"Normal\", \"trsCamera_PG\": \"PickUp\"}}]}",
        "Case" + std::to_string(c.gameSelect));
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    const Reskin_job_Setting& want = data->myReskinJob[c.gameSelect].myReskin_Job_Setting;
    EXPECT_EQ(gm->CameraPos, want.CameraPos);
    EXPECT_EQ(gm->KnockDown_Hit_Player, c.wantHitPlayer);
    EXPECT_FLOAT_EQ(gm->KnockDown_UP_Player, want.KnockDown_UP_P);
    EXPECT_FLOAT_EQ(gm->KnockDown_Force_Player, want.KnockDown_Force_P);
    EXPECT_EQ(gm->KnockDown_Hit_Enemy, want.KnockDown_Hit_E);
    EXPECT_FLOAT_EQ(gm->KnockDown_UP_Enemy, want.KnockDown_UP_E);
    EXPECT_FLOAT_EQ(gm->KnockDown_Force_Enemy, want.KnockDown_Force_E);
    EXPECT_NEAR(glm::length(w().findObject("Rig")->transform().position() - c.wantRig), 0.0f, 1e-4f);
    // The link is a callable that may be unset, so it is checked before the call. Fighter code
    // reads the tuning through it, so it has to lead to the same values as the instance.
    ASSERT_TRUE(PlayerLinks::gameManager);
    EXPECT_EQ(PlayerLinks::gameManager()->KnockDown_Hit_Player, c.wantHitPlayer)
        << "the fighter's view of it";
  }
  *data = original;
}

TEST_F(LevelStart, LevelInitAppliesTheSettingsAndMakesOnlyTheServicesTheSceneLacks) {
  auto settings = Content::of(w()).loadData<GameSettings>("GameSettings");
  ASSERT_TRUE(settings);
  // Written into the loaded settings before the scene exists, because LevelInit applies them while
  // the scene starts. Half speed and 30 frames are values the clock has to have taken from here.
  settings->timeScale = 0.5f;
  settings->framerate = 30;
  loadText(
      "{\"name\": \"LevelInit\", \"components\": [{\"type\": \"LevelInit\", \"fields\": "
      "{\"createInputManager\": true, \"createAudioPlayer\": true}}]}");
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 0.5f);
  EXPECT_EQ(w().clock().targetFrameRate(), 30);
  EXPECT_EQ(w().findComponents<InputManager>().size(), 1u);
  // The same LevelInit option is on, but this scene brings its own input manager. A total of one
  // means that no second one was made and none is left over from the first scene.
  loadText(
      "{\"template\": \"InputManager\"}, {\"name\": \"LevelInit\", \"components\": [{\"type\": "
      "\"LevelInit\", \"fields\": {\"createInputManager\": true}}]}",
      "Again");
  EXPECT_EQ(w().findComponents<InputManager>().size(), 1u) << "the scene's own one is kept, none added";
}

}  // namespace
