// Authored scenes, loaded from content exactly as the game loads them, run headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/content/SceneLoader.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/SettingsStore.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

// Runs each test against an in-memory settings store, so that saved settings neither influence the
// scenes nor get changed by them. setShared hands back the store it replaces; the fixture owns
// that one meanwhile and puts it back at the end.
class AuthoredScenes : public test::HeadlessWorld {
 protected:
  AuthoredScenes() { previousStore = SettingsStore::setShared(SettingsStore::createInMemory()); }
  ~AuthoredScenes() override { SettingsStore::setShared(std::move(previousStore)); }
  std::unique_ptr<SettingsStore> previousStore;
};

TEST_F(AuthoredScenes, EveryBuildListSceneLoadsAndRunsTwoSecondsWithoutWarnings) {
  const auto scenes = SceneLoader::of(w()).buildList();
  ASSERT_GE(scenes.size(), 3u);
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    SCOPED_TRACE(scenes[i]);
    // Cleared before the load, so warnings raised while loading count against this scene and not
    // its neighbours.
    logs.clear();
    ASSERT_TRUE(loadBuildIndex(w(), static_cast<int>(i)));
    step();
    EXPECT_EQ(w().sceneName(), scenes[i]);
    EXPECT_EQ(w().sceneBuildIndex(), static_cast<int>(i));
    simulate(2.0);
    EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
  }
}

TEST_F(AuthoredScenes, PhysicsTestCapsuleFallsLandsAndRestsOnTheGround) {
  ASSERT_TRUE(loadScene(w(), "PhysicsTest"));
  step();
  SceneObject* faller = w().findObject("Faller");
  ASSERT_NE(faller, nullptr);
  EXPECT_NEAR(faller->transform().position().y, 4.0f, 0.05f);
  // Under ordinary Earth gravity half a second of free fall covers about 1.2 units, which takes
  // the capsule from 4 to roughly 2.8.
  simulate(0.5);
  EXPECT_LT(faller->transform().position().y, 3.0f) << "gravity pulls it down";
  simulate(2.5);
  EXPECT_NEAR(faller->transform().position().y, 0.0f, 0.02f)
      << "the capsule's foot rests on the ground's top";
  EXPECT_NEAR(faller->getComponent<RigidBody>()->velocity().y, 0.0f, 0.05f);
  EXPECT_NEAR(faller->transform().position().x, 0.0f, 1e-3f);
}

TEST_F(AuthoredScenes, RenderTestScreenshotShowsSkyRoadAndTheRedCrate) {
  ASSERT_TRUE(loadScene(w(), "RenderTest"));
  auto& rs = w().requireSystem<RenderSystem>();
  std::filesystem::create_directories("build/screenshots");
  const std::string path = "build/screenshots/RenderTest_content.png";
  // A picture left by an earlier run would satisfy the existence check below.
  std::filesystem::remove(path);
  // The requested frame is the last one stepped, so the file is due when step returns.
  rs.requestScreenshot(path, 3);
  step(3);
  if (logs.contains("no offscreen GL context"))
    GTEST_SKIP() << "no GL context on this machine: " << logs.text();
  ASSERT_TRUE(std::filesystem::exists(path)) << logs.text();
  Image img = Image::loadFile(path);
  ASSERT_EQ(img.width, 1280);
  Color sky = img.average(600, 4, 80, 10);
  EXPECT_GT(sky.b, sky.r);
  EXPECT_GT(sky.b, 0.6f);
  Color road = img.average(600, 690, 80, 20);
  // Weighted brightness: the road only has to be dark, whatever its tint.
  EXPECT_LT(0.3f * road.r + 0.59f * road.g + 0.11f * road.b, 0.45f);
  SceneObject* crate = w().findObject("RedCrate");
  ASSERT_NE(crate, nullptr);
  // Projecting through the view that was last rendered finds the crate in the picture without
  // fixed pixel coordinates, so moving the crate or camera does not break the check while it stays
  // in sight.
  Vec3 p = rs.lastView().worldToScreen(crate->transform().position());
  Color red = img.average(int(p.x) - 5, int(p.y) - 5, 10, 10);
  EXPECT_GT(red.r, 2 * red.g);
  EXPECT_GT(red.r, 0.45f);
}

}  // namespace
