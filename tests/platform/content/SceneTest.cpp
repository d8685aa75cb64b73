/*
 * Drives scene loading through a small build list: direct loads, background loads, refused loads
 * and a load overtaken by another. A load first builds staged objects that searches do not find
 * and whose hooks do not run; the switch at the end of a frame then destroys the old scene, except
 * kept objects, and brings the new one to life. The tests therefore call step() between asking for
 * a scene and looking at it, and use the hook journal to check the order.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "platform/core/World.h"

using namespace kb;
using namespace kb::test;

namespace {

class Scenes : public ContentFixture {
 protected:
  // Build indices follow the order of the list, so Startup is 0 and Gone is 3. Gone is listed but
  // gets no file, which lets a test tell a missing file from an unlisted name. Level1 is empty, so
  // whatever is found after loading it must have come from elsewhere.
  Scenes() {
    put("build.json", R"({"scenes": ["Startup", "Menu", "Level1", "Gone"]})");
    put("scenes/Level1.json", R"({"objects": []})");
    put("scenes/Startup.json",
        R"({"objects": [{"name": "Boot", "components": [{"type": "Watcher", "fields": {"label": "boot"}}]}]})");
    put("scenes/Menu.json", R"({"objects": [
      {"name": "Left", "components": [{"type": "Watcher", "fields": {"label": "left", "seen": "Right/Eye"}}]},
      {"name": "Right", "children": [{"name": "Eye", "components": [{"type": "Watcher", "fields": {"label": "eye"}}]}]},
      {"template": "HitEffect", "position": [2, 0, 0]}
    ]})");
    put("templates/HitEffect.json", R"({"tag": "Fx", "components": [{"type": "Probe"}]})");
  }
  std::string scene() const { return activeSceneName(*world); }
};

TEST_F(Scenes, LoadByBuildIndexOrNameAtTheEndOfTheFrame) {
  ASSERT_TRUE(loadBuildIndex(w(), 0));
  EXPECT_EQ(scene(), "") << "the change waits for the end of the frame";
  EXPECT_EQ(w().findObject("Boot"), nullptr) << "staged objects are not found before the change";
  step();
  EXPECT_EQ(scene(), "Startup");
  EXPECT_EQ(activeSceneBuildIndex(w()), 0);
  EXPECT_NE(w().findObject("Boot"), nullptr);

  ASSERT_TRUE(loadScene(w(), "Menu"));
  step();
  EXPECT_EQ(scene(), "Menu");
  EXPECT_EQ(activeSceneBuildIndex(w()), 1);
  EXPECT_EQ(w().findObject("Boot"), nullptr);
  EXPECT_EQ(SceneLoader::of(w()).buildIndexOf("Level1"), 2);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(Scenes, FieldsAreReadBeforeAnyHookAndMayReferToOtherRoots) {
  ASSERT_TRUE(loadScene(w(), "Menu"));
  EXPECT_TRUE(takeJournal().empty()) << "no hook runs before the scene change";
  step();
  // Left refers to Right/Eye, which stands later in the file, so the reference can only be filled
  // once both roots are built. There is no "first" entry yet, because the switch comes at the end
  // of the step and the first-frame hook has not had its turn.
  EXPECT_EQ(takeJournal(),
            (std::vector<std::string>{"left:create", "left:enable", "eye:create", "eye:enable"}));
  SceneObject* left = w().findObject("Left");
  SceneObject* eye = w().findObject("Eye");
  ASSERT_TRUE(left && eye);
  auto* watcher = left->getComponent<Watcher>();
  EXPECT_TRUE(watcher->seenAtCreate);
  EXPECT_EQ(watcher->seen.get(), eye);
  std::vector<std::string> roots;
  for (SceneObject* r : w().rootObjects()) roots.push_back(r->name());
  EXPECT_EQ(roots, (std::vector<std::string>{"Left", "Right", "HitEffect"})) << "file order, no holder left";
  SceneObject* fx = w().findWithTag("Fx");
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->isPrototype());
  // The scene holds a clone of the template, placed by the scene's own position, and not the
  // cached prototype itself.
  EXPECT_NE(fx, content().loadTemplate("HitEffect"));
  EXPECT_EQ(fx->transform().position(), Vec3(2, 0, 0));
}

TEST_F(Scenes, KeptObjectsSurviveAndEverythingElseIsDestroyedWithItsHooks) {
  ASSERT_TRUE(loadScene(w(), "Startup"));
  step();
  SceneObject& keeper = spawn("Keeper");
  keeper.addComponent<Watcher>()->label = "keep";
  w().keepAcrossLoads(keeper);
  // Gives both Watchers time to run their first-frame hook and start counting; without these
  // frames the ticks compared below would say nothing.
  step(4);
  auto* boot = w().findObject("Boot")->getComponent<Watcher>();
  Ref<Watcher> bootRef(boot);
  EXPECT_GT(boot->ticks, 0) << "its routine runs";
  // Throws away the entries from start-up, so that j[0] below is the first hook caused by the
  // scene change.
  takeJournal();

  ASSERT_TRUE(loadScene(w(), "Menu"));
  step();
  auto j = takeJournal();
  EXPECT_EQ(j[0], "boot:disable");
  EXPECT_EQ(j[1], "boot:destroy");
  EXPECT_EQ(std::count_if(j.begin(), j.end(), [](auto& s) { return s.rfind("keep:", 0) == 0; }), 0);
  EXPECT_FALSE(bootRef) << "destroyed with its scene";
  ASSERT_FALSE(keeper.isDestroyed());
  const int ticks = keeper.getComponent<Watcher>()->ticks;
  step(3);
  // Exactly three more ticks for three frames: a stopped routine would give fewer and a second
  // copy started by the load would give more.
  EXPECT_EQ(keeper.getComponent<Watcher>()->ticks, ticks + 3) << "a kept object's routine goes on";
  EXPECT_EQ(w().routines().countFor(*keeper.getComponent<Watcher>()), 1);
}

TEST_F(Scenes, BackgroundLoadAdvancesOverSeveralFramesAndReportsDone) {
  std::string objects;
  // The comma goes before every crate but the first, which keeps the array valid JSON. Each crate
  // targets Crate0, so even Crate39 needs a link back to the first object, however many frames the
  // building takes.
  for (int i = 0; i < 40; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "Crate)" + std::to_string(i) +
               R"(", "components": [{"type": "Probe", "fields": {"target": "Crate0"}}]})";
  put("scenes/Level1.json", R"({"objects": [)" + objects + "]}");
  ASSERT_TRUE(loadScene(w(), "Startup"));
  step();
  // A Ref turns false once its component is destroyed, so the loop can stop reading ticks in the
  // frame that removes the old scene. A raw pointer would dangle there.
  Ref<Watcher> boot(w().findObject("Boot")->getComponent<Watcher>());
  const int ticksBefore = boot->ticks;
  int ticksWhileLoading = ticksBefore;

  SceneLoad load = loadSceneInBackground(w(), 2);
  EXPECT_FLOAT_EQ(load.progress(), 0.0f);
  std::vector<float> seen;
  int frames = 0;
  // The frame limit makes a load that never finishes fail the check after the loop instead of
  // hanging the test.
  while (!load.isDone() && frames < 100) {
    step();
    ++frames;
    seen.push_back(load.progress());
    if (boot) ticksWhileLoading = boot->ticks;
  }
  ASSERT_TRUE(load.isDone());
  EXPECT_FALSE(load.failed());
  EXPECT_GE(frames, 5) << "the work is spread over frames";
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  // The last sample is 1.0, taken after the switch; the one before it is from the frame in which
  // the scene was built but not yet active.
  EXPECT_FLOAT_EQ(seen[seen.size() - 2], 0.9f) << "0.9 while the built scene waits for the switch";
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  EXPECT_GT(ticksWhileLoading - ticksBefore, 3) << "the old scene ran while the new one loaded";
  EXPECT_FALSE(boot) << "and went when the new one came";
  EXPECT_EQ(scene(), "Level1");
  SceneObject* crate0 = w().findObject("Crate0");
  SceneObject* crate39 = w().findObject("Crate39");
  ASSERT_TRUE(crate0 && crate39);
  EXPECT_EQ(crate39->getComponent<Probe>()->target.get(), crate0);
  EXPECT_EQ(w().rootObjects().size(), 40u);
}

TEST_F(Scenes, RefusedLoadsLeaveTheCurrentSceneAlone) {
  ASSERT_TRUE(loadScene(w(), "Startup"));
  step();
  struct Case {
    const char* what;
    std::function<bool()> load;
    const char* line;
  } cases[] = {
      {"not in the build list", [&] { return loadScene(w(), "Nowhere"); },
       "scene 'Nowhere' is not in build.json"},
      {"index outside the list", [&] { return loadBuildIndex(w(), 9); },
       "build index 9 is outside build.json (4 scenes)"},
      {"negative index", [&] { return loadBuildIndex(w(), -1); }, "build index -1 is outside build.json"},
      {"file missing", [&] { return loadScene(w(), "Gone"); }, "scenes/Gone.json: no such file"},
  };
  for (auto& c : cases) {
    // Cleared for each case, so the count of one warning belongs to this load alone.
    logs.clear();
    EXPECT_FALSE(c.load()) << c.what;
    EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << c.what << "\n" << logs.text();
    EXPECT_EQ(logs.count(c.line), 1) << c.what << "\n" << logs.text();
    // A refused load that had still queued a switch would show it only at the end of a frame, so
    // the scene is checked after a step.
    step();
    EXPECT_EQ(scene(), "Startup") << c.what;
    EXPECT_NE(w().findObject("Boot"), nullptr) << c.what;
  }
  SceneLoad bad = loadSceneInBackground(w(), "Gone");
  // The handle is done at once, without a step. Done does not mean loaded, so a caller has to ask
  // failed() as well.
  EXPECT_TRUE(bad.isDone());
  EXPECT_TRUE(bad.failed());
}

TEST_F(Scenes, ABackgroundLoadOvertakenByAnotherLoadFailsAndLeavesNothingBehind) {
  ASSERT_TRUE(loadScene(w(), "Startup"));
  step(2);
  takeJournal();
  // The loop below stops at 0.9, when Menu is built and staged but its switch has not happened,
  // which is the moment the next load has to cut in.
  SceneLoad load = loadSceneInBackground(w(), "Menu");
  while (load.progress() < 0.9f) step();
  ASSERT_TRUE(loadScene(w(), "Level1"));  // replaces the switch the background load asked for
  step();
  EXPECT_TRUE(load.isDone());
  EXPECT_TRUE(load.failed());
  EXPECT_EQ(scene(), "Level1");
  EXPECT_EQ(w().findObject("Left"), nullptr);
  EXPECT_TRUE(w().rootObjects().empty()) << "the staged objects went with the dropped load";
  // Only Startup's own teardown is in the journal. Menu's Watchers, left and eye, were dropped
  // without a create, and so without a destroy either.
  EXPECT_EQ(takeJournal(), (std::vector<std::string>{"boot:disable", "boot:destroy"}))
      << "the staged ones never ran a hook";
}

}  // namespace
