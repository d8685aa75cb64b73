/*
 * Checks the level selection screen: which buttons it builds for the progress reached, and how a
 * click turns into a scene load. The fixture puts an in-memory settings store in place, creates a
 * Master and wires a button template by hand, and the selection builds its buttons from these.
 * Progress and the chosen level pass through GLOBAL_VALUE, so a test sets the reached level before
 * the buttons are built. A click stores the level at once, and the load follows half a second
 * later, seen through the scene change counter.
 */
#include <gtest/gtest.h>

#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "game/Master.h"
#include "platform/content/SceneLoader.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "testing/HeadlessWorld.h"
#include "ui/UILevelSelection.h"
#include "ui/UILevelbutton.h"

using namespace kb;

namespace {

/// A level selection over the shipped game data, with a button template of a label and a lock.
class LevelSelection : public test::HeadlessWorld {
 protected:
  // The store is swapped in the initialiser, before Master and the screen are created, so the
  // tests neither see nor change settings kept from elsewhere.
  LevelSelection() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) {
    Master::reset();
    w().onSceneChanged.push_back([this](World&) { ++sceneChanges; });
    master = &spawnWith<Master>("Master");
    SceneObject& prefab = w().createPrototype("btnLevel");
    auto* button = prefab.addComponent<UILevelbutton>();
    SceneObject& label = w().createObject("Label", &prefab.transform());
    button->txtLevel = label.addComponent<UiText>();
    button->objLock = &w().createObject("Lock", &prefab.transform());
    SceneObject& screen = spawn("LevelSelection");
    selection = screen.addComponent<UILevelSelection>();
    SceneObject& grid = spawn("Grid", &screen.transform());
    selection->btnLevel_parent = grid.addComponent<UiRect>();
    selection->btnLevel_prefabs = &prefab;
  }
  // The order matters: the world goes first, while Master and the in-memory store still exist for
  // its components, and the previous store comes back last.
  ~LevelSelection() override {
    world.reset();
    Master::reset();
    SettingsStore::setShared(std::move(m_previous));
  }
  // Lists the buttons in child order, so index 2 is level 3. Fetch the list again after
  // CreateButtonLevel, which replaces the buttons.
  std::vector<UILevelbutton*> buttons() {
    std::vector<UILevelbutton*> out;
    for (Transform* t : selection->btnLevel_parent.get()->transform().children())
      out.push_back(t->object().getComponent<UILevelbutton>());
    return out;
  }

  Master* master = nullptr;
  UILevelSelection* selection = nullptr;
  int sceneChanges = 0;

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(LevelSelection, LevelsUpToTheReachedOneArePlayableTheRestLocked) {
  struct Case {
    int reach;
    int playable;
  };
  const int total = master->myReskin_job ? master->myReskin_job->myReskin_Job_Setting.NumberLevel : 0;
  ASSERT_GE(total, 2);
  // The last case reaches five levels past the end and must unlock just the existing ones.
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{total + 5, total}}) {
    GLOBAL_VALUE::levelReach(c.reach);
    selection->CreateButtonLevel();
    auto bs = buttons();
    ASSERT_EQ(static_cast<int>(bs.size()), total) << "rebuilt, not added to";
    for (int i = 0; i < total; ++i) {
      const bool playable = i < c.playable;
      EXPECT_EQ(bs[i]->level, i + 1);
      EXPECT_EQ(bs[i]->isEnable, playable) << "reach " << c.reach << " button " << i + 1;
      EXPECT_EQ(bs[i]->objLock.get()->activeSelf(), !playable);
      EXPECT_EQ(bs[i]->txtLevel.get()->text, playable ? std::to_string(i + 1) : "");
    }
    step();  // the destroyed buttons go
  }
}

TEST_F(LevelSelection, AClickStoresTheLevelAtOnceAndADoubleClickLoadsItOnce) {
  // Set before the first step, because that step builds the buttons.
  GLOBAL_VALUE::levelReach(3);
  step();
  auto bs = buttons();
  ASSERT_GE(bs.size(), 3u);
  bs[2]->btnLevel_Click();
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 3) << "stored at once";
  simulate(0.2);
  bs[2]->btnLevel_Click();
  bs[0]->btnLevel_Click();
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 3) << "the second and third clicks are ignored";
  // 0.45 s after the first click nothing has loaded, and at 0.55 s the load is due. Had the click
  // at 0.2 s restarted the wait, it would end at 0.7 s.
  simulate(0.25);
  EXPECT_EQ(sceneChanges, 0) << "half a second first";
  simulate(0.1);
  step();
  EXPECT_EQ(sceneChanges, 1);
  EXPECT_EQ(activeSceneName(w()), *master->myLevelData->levelSceneName(3));
}

TEST_F(LevelSelection, ALockedLevelIgnoresClicks) {
  step();
  auto bs = buttons();
  ASSERT_GE(bs.size(), 2u);
  bs[1]->btnLevel_Click();
  EXPECT_FALSE(selection->starting());
  // Level 1 is what reading gives when nothing is stored; the key check below tells that apart
  // from a stored 1.
  EXPECT_EQ(GLOBAL_VALUE::currentLevel(), 1);
  EXPECT_FALSE(SettingsStore::shared().hasKey("currentLevel"));
}

TEST_F(LevelSelection, ALevelWithoutASceneIsLoggedAndTheButtonsWorkAgain) {
  step();
  // Starting is accepted even for an unknown level; the lack of a scene only shows once the half
  // second is over, and then `starting` must be cleared or later clicks would be ignored.
  EXPECT_TRUE(selection->StartLevel(99));
  simulate(0.6);
  EXPECT_EQ(sceneChanges, 0);
  EXPECT_TRUE(logs.contains("level 99 has no scene")) << logs.text();
  EXPECT_FALSE(selection->starting());
}

}  // namespace
