/*
 * Runs the start-up scene headless and checks that it stores a flag, logs it and moves on to the
 * menu, either after five seconds of game time or on a tap. The fixture swaps the shared settings
 * store for an in-memory one, so stored keys stay within a test. The last test loads each template
 * and build-list scene and expects no warnings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/ReMote_Constants.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/input/InputSystem.h"
#include "platform/store/SettingsStore.h"
#include "testing/HeadlessWorld.h"
#include "testing/Taps.h"

using namespace kb;

namespace {

class StartupScene : public test::HeadlessWorld {
 protected:
  StartupScene() : m_previous(SettingsStore::setShared(SettingsStore::createInMemory())) {}
  ~StartupScene() override {
    // The world goes first, so nothing in it outlives the in-memory store, which setShared hands
    // back and this destructor drops.
    world.reset();
    SettingsStore::setShared(std::move(m_previous));
  }

 private:
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(StartupScene, WaitsFiveGameSecondsWritesItsFlagAndLoadsTheMenu) {
  ASSERT_TRUE(loadBuildIndex(w(), 0));
  step();
  EXPECT_EQ(activeSceneName(w()), "Startup");
  EXPECT_EQ(activeSceneBuildIndex(w()), 0);
  // With the frame already stepped this stops just short of five seconds; the 0.2 below crosses
  // it.
  simulate(4.9);
  EXPECT_EQ(activeSceneName(w()), "Startup");
  EXPECT_FALSE(SettingsStore::shared().hasKey("isRemote_Enable"));
  simulate(0.2);
  EXPECT_EQ(logs.count("isRemote_Enable = False"), 1) << logs.text();
  // The -1 default tells a stored 0 from a missing key.
  EXPECT_EQ(SettingsStore::shared().getInt("isRemote_Enable", -1), 0);
  step();
  EXPECT_EQ(activeSceneName(w()), "Menu");
  EXPECT_EQ(activeSceneBuildIndex(w()), 1);
  EXPECT_EQ(w().findComponent<ReMote_Constants>(), nullptr);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(StartupScene, ATapSkipsTheWaitRecordsTheFlagAndLoadsTheMenuOnce) {
  w().requireSystem<InputSystem>();  // as the game's runner has it
  // Early in the wait, and on the last frame before the wait would end by itself.
  for (double after : {1.0, 5.0 - 1.0 / 60.0}) {
    SCOPED_TRACE(after);
    // Both passes share one store and log, so the first pass's flag would otherwise satisfy the
    // second.
    SettingsStore::shared().deleteAll();
    logs.clear();
    ASSERT_TRUE(loadBuildIndex(w(), 0));
    step();
    ASSERT_EQ(activeSceneName(w()), "Startup");
    // One frame has already run in step(), so it is subtracted: for 1.0 the tap is queued at 1.0 s
    // in total.
    simulate(after - 1.0 / 60.0);
    ASSERT_EQ(activeSceneName(w()), "Startup");
    ASSERT_TRUE(test::queueTap(w(), w().findObject("Skip")));
    step(2);
    EXPECT_EQ(activeSceneName(w()), "Menu");
    EXPECT_EQ(SettingsStore::shared().getInt("isRemote_Enable", -1), 0) << "recorded as by the wait";
    // Runs past the moment the untouched wait would have ended, so a wait still pending would
    // show.
    simulate(5.0);
    EXPECT_EQ(activeSceneName(w()), "Menu") << "no second load";
    EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
  }
}

TEST_F(StartupScene, AnEnabledFlagIsStoredAsOneAndPausedTimeDoesNotCount) {
  SceneObject& o = spawn("Remote");
  auto* r = o.addComponent<ReMote_Constants>();
  r->isRemote_Enable = true;
  w().clock().setTimeScale(0.0f);
  simulate(10);
  EXPECT_FALSE(SettingsStore::shared().hasKey("isRemote_Enable")) << "it waits in game time";
  w().clock().setTimeScale(1.0f);
  // None of the ten paused seconds counted, so the full five are still needed.
  simulate(5.1);
  EXPECT_EQ(logs.count("isRemote_Enable = True"), 1) << logs.text();
  EXPECT_EQ(SettingsStore::shared().getInt("isRemote_Enable"), 1);
}

TEST_F(StartupScene, EveryShippedTemplateAndSceneLoadsClean) {
  const auto root = Content::of(w()).root();
  for (auto& e : std::filesystem::recursive_directory_iterator(root / "templates")) {
    if (e.path().extension() != ".json") continue;
    auto name = std::filesystem::relative(e.path(), root / "templates").replace_extension().generic_string();
    EXPECT_NE(Content::of(w()).loadTemplate(name), nullptr) << name;
  }
  const auto scenes = SceneLoader::of(w()).buildList();
  // Guards against an empty or short list, with which the loop would pass unnoticed.
  ASSERT_GE(scenes.size(), 2u);
  for (const auto& s : scenes) {
    EXPECT_TRUE(loadScene(w(), s)) << s;
    // Two frames are far below the five-second wait, so Startup is still active when checked.
    step(2);
    EXPECT_EQ(activeSceneName(w()), s);
  }
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

}  // namespace
