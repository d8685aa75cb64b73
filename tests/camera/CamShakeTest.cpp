// The camera shake: curves scaled by intensity and multiplier over `time` game seconds, back at the rig's
// origin afterwards, the same every time unless randomised, side by side with another shake.
#include <gtest/gtest.h>

#include <vector>

#include "camera/CamShake.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class Shake : public test::HeadlessWorld {
 protected:
  Shake() {
    SceneObject& rig = spawn("GameCamera");
    rig.transform().setPosition(Vec3(3, 4, 10));
    shake = &spawnWith<CamShake>("Main Camera", &rig.transform());
    step();
  }
  Vec3 local() { return shake->transform().localPosition(); }
  /// The camera's local offsets, one per frame, until the shake ends (at most `frames`).
  std::vector<Vec3> record(int frames) {
    std::vector<Vec3> out;
    out.push_back(local());
    for (int i = 0; i < frames && shake->runningRoutineCount() > 0; ++i) {
      step();
      out.push_back(local());
    }
    return out;
  }
  CamShake* shake = nullptr;
};

TEST_F(Shake, AShakeFollowsTheCurvesForItsTimeAndComesBackToRest) {
  shake->camShakeY = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
  shake->camShakeX = {{0.0f, 0.0f}, {0.5f, -2.0f}, {1.0f, 0.0f}};
  shake->camShakeZ = {};
  shake->multiplier = 2.0f;
  shake->Shake(0.3f);
  const std::vector<Vec3> path = record(100);
  // 0.5 s of 1/60 s frames: 30 frames of offsets, then the origin.
  ASSERT_EQ(path.size(), 31u);
  EXPECT_EQ(path.back(), Vec3(0.0f));
  EXPECT_EQ(shake->runningRoutineCount(), 0);
  // Halfway the curves peak: 1 x 0.3 x 2 up, -2 x 0.3 x 2 sideways, nothing in depth.
  EXPECT_NEAR(path[15].y, 0.6f, 1e-3f);
  EXPECT_NEAR(path[15].x, -1.2f, 1e-3f);
  EXPECT_EQ(path[15].z, 0.0f);
  EXPECT_NEAR(path[3].y, 0.6f * 0.2f, 0.06f) << "still rising";
  EXPECT_NEAR(path[29].y, 0.0f, 0.06f) << "decayed by the end";
  EXPECT_EQ(shake->transform().position(), Vec3(3, 4, 10)) << "at rest on the rig";
}

TEST_F(Shake, WithoutRandomiseEveryShakeOfOneIntensityIsTheSameAndWithItAxesMayMirror) {
  shake->Shake(0.5f);
  const std::vector<Vec3> first = record(100);
  shake->Shake(0.5f);
  EXPECT_EQ(record(100), first);

  shake->randomize = true;
  int mirroredX = 0, mirroredY = 0, mirroredZ = 0;
  for (int i = 0; i < 24; ++i) {
    shake->Shake(0.5f);
    const std::vector<Vec3> p = record(100);
    ASSERT_EQ(p.size(), first.size());
    for (int axis = 0; axis < 3; ++axis) {
      const int at = 5;  // every default curve is off zero here
      ASSERT_NE(first[at][axis], 0.0f);
      EXPECT_NEAR(std::abs(p[at][axis]), std::abs(first[at][axis]), 1e-6f) << "only the sign changes";
      if (p[at][axis] == -first[at][axis]) ++(axis == 0 ? mirroredX : axis == 1 ? mirroredY : mirroredZ);
    }
    EXPECT_EQ(p.back(), Vec3(0.0f));
  }
  for (int m : {mirroredX, mirroredY, mirroredZ}) {
    EXPECT_GT(m, 3) << "each axis is mirrored in some shakes";
    EXPECT_LT(m, 21) << "and kept in others";
  }
}

TEST_F(Shake, ShakesRunSideBySideAndTheFirstToEndPutsTheCameraBack) {
  shake->Shake(0.3f);
  step(10);
  shake->DoShake(1.0f);
  EXPECT_EQ(shake->runningRoutineCount(), 2);
  step(20);  // the first one has ended, the second has 10 frames to go
  EXPECT_EQ(shake->runningRoutineCount(), 1);
  step();
  EXPECT_NE(local(), Vec3(0.0f)) << "the second still writes its offset";
  step(12);
  EXPECT_EQ(shake->runningRoutineCount(), 0);
  EXPECT_EQ(local(), Vec3(0.0f));
}

TEST_F(Shake, AShakeWaitsOutAPauseAndEndsWhenTheCameraIsSwitchedOff) {
  shake->Shake(1.0f);
  step(5);
  w().clock().setTimeScale(0.0f);
  const Vec3 frozen = local();
  step(60);
  EXPECT_EQ(local(), frozen) << "game time stands still";
  w().clock().setTimeScale(1.0f);
  step(5);
  shake->setEnabled(false);
  EXPECT_EQ(local(), Vec3(0.0f));
  EXPECT_EQ(shake->runningRoutineCount(), 0);
}

TEST_F(Shake, AShakeWithNoLengthEndsAtOnce) {
  for (float t : {0.0f, -1.0f}) {
    SCOPED_TRACE(t);
    shake->time = t;
    shake->Shake(1.0f);
    step(2);
    EXPECT_EQ(shake->runningRoutineCount(), 0);
    EXPECT_EQ(local(), Vec3(0.0f));
  }
}

}  // namespace
