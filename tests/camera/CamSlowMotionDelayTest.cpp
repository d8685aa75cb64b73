// Slow motion: the time scale is lowered for a number of real seconds and then restored, and it is never
// left lowered: not when a second slow motion replaces the first, not when the game pauses or resumes
// meanwhile, not when the camera goes (switched off, scene changed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "camera/CamSlowMotionDelay.h"
#include "platform/content/Content.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class SlowMotion : public test::HeadlessWorld {
 protected:
  SlowMotion() {
    SceneObject& rig = spawn("GameCamera");
    slow = &spawnWith<CamSlowMotionDelay>("Main Camera", &rig.transform());
    step();
  }
  float scale() { return w().clock().timeScale(); }
  /// Frames of 1/60 s until the slow motion has ended (at most `limit`).
  int framesUntilRestored(int limit = 1000) {
    int n = 0;
    while (slow->isSlowMotionRunning() && n < limit) {
      step();
      ++n;
    }
    return n;
  }
  CamSlowMotionDelay* slow = nullptr;
};

TEST_F(SlowMotion, TimeRunsSlowForTheRealSecondsAskedThenAtTheLevelsScale) {
  slow->StartSlowMotionDelay(1.5f);
  EXPECT_FLOAT_EQ(scale(), 0.2f);
  EXPECT_EQ(framesUntilRestored(), 90) << "1.5 real seconds, though only 0.3 game seconds pass";
  EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(SlowMotion, TheRestoredScaleIsTheGameSettingsOneOrOneWithoutTheAsset) {
  const auto dir = std::filesystem::temp_directory_path() / ("kb-slowmotion-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "data");
  std::ofstream(dir / "data" / "GameSettings.json")
      << R"({"type": "GameSettings", "fields": {"timeScale": 0.8}})";
  Content::of(w()).setRoot(dir);
  slow->StartSlowMotionDelay(0.5f);
  framesUntilRestored();
  EXPECT_FLOAT_EQ(scale(), 0.8f);

  std::filesystem::remove(dir / "data" / "GameSettings.json");
  Content::of(w()).setRoot(dir);
  slow->StartSlowMotionDelay(0.5f);
  framesUntilRestored();
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  std::filesystem::remove_all(dir);
}

TEST_F(SlowMotion, ASecondSlowMotionRestartsTheCountAndOnlyItRestores) {
  // An enemy's slow-motion blow, then the level's last blow half a second later.
  slow->StartSlowMotionDelay(1.5f);
  step(30);
  slow->StartSlowMotionDelay(1.5f);
  EXPECT_FLOAT_EQ(scale(), 0.2f);
  step(89);
  EXPECT_FLOAT_EQ(scale(), 0.2f) << "the first one's end is dropped";
  EXPECT_EQ(framesUntilRestored(), 1) << "2 s after the first started";
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_EQ(slow->runningRoutineCount(), 0);
}

TEST_F(SlowMotion, APauseDuringSlowMotionStaysPausedAndAResumeStaysNormal) {
  struct Case {
    const char* what;
    float setTo;  // what the pause panel sets while the slow motion runs
  };
  for (Case c : {Case{"paused", 0.0f}, Case{"resumed", 1.0f}}) {
    SCOPED_TRACE(c.what);
    slow->StartSlowMotionDelay(1.0f);
    step(20);
    w().clock().setTimeScale(c.setTo);
    framesUntilRestored();
    EXPECT_FLOAT_EQ(scale(), c.setTo) << "the slow motion's end leaves another owner's scale alone";
    step(60);
    EXPECT_FLOAT_EQ(scale(), c.setTo);
    w().clock().setTimeScale(1.0f);  // resume
  }
}

TEST_F(SlowMotion, ACameraThatGoesMidwayRestoresTheScaleAtOnce) {
  slow->StartSlowMotionDelay(3.0f);
  step(10);
  slow->setEnabled(false);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_FALSE(slow->isSlowMotionRunning());
  slow->setEnabled(true);

  slow->StartSlowMotionDelay(3.0f);
  step(10);
  w().requestSceneChange("Next", 3, [](World& next) { next.createObject("NextSceneRoot"); });
  step();
  EXPECT_EQ(w().sceneName(), "Next");
  EXPECT_FLOAT_EQ(scale(), 1.0f) << "the next scene starts at the normal scale";
  step(200);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(SlowMotion, ASwitchedOffCameraStartsNoSlowMotion) {
  slow->setEnabled(false);
  slow->StartSlowMotionDelay(1.0f);
  EXPECT_FLOAT_EQ(scale(), 1.0f) << "nothing would be left to restore it";
}

}  // namespace
