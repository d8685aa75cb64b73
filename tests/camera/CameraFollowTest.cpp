// The rig following a fighter: damping independent of the frame rate, the level limits, the wave
// area's limit, depth, the two styles, and a fighter placed late or replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/CameraFollow.h"
#include "platform/physics/BoxCollider.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class Rig : public test::HeadlessWorld {
 protected:
  Rig() {
    fighter = &spawn("Fighter");
    fighter->setTag("Player");
    rig = &spawnWith<CameraFollow>("GameCamera");
    rig->distanceToTarget = 11.5f;
    rig->heightOffset = -3.6f;
    rig->MinLeft = 100.0f;
    rig->MaxRight = -100.0f;
  }
  Vec3 rigPos() { return rig->transform().position(); }
  void place(Vec3 p) { fighter->transform().setPosition(p); }
  /// A box area centred at x on its own object.
  BoxCollider& area(float x) {
    SceneObject& o = spawn("Area");
    o.transform().setPosition(Vec3(x, 1, 0));
    auto* box = o.addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(4, 2, 6);
    return *box;
  }

  SceneObject* fighter = nullptr;
  CameraFollow* rig = nullptr;
};

TEST_F(Rig, FirstFrameSnapsToTheFighterAndPublishesTheRig) {
  place(Vec3(2, 0, 1));
  step();
  EXPECT_EQ(CameraFollow::instance.get(), rig);
  EXPECT_EQ(rig->target.get(), fighter);
  EXPECT_NEAR(rigPos().x, 2.0f, 1e-4f);
  EXPECT_NEAR(rigPos().y, 3.6f, 1e-4f);
  EXPECT_NEAR(rigPos().z, 11.5f, 1e-4f) << "depth is not followed";
  // The normal style looks along -z, tilted down by the view angle.
  const Vec3 f = rig->transform().forward();
  EXPECT_NEAR(f.z, -std::cos(10.0f * kDegToRad), 1e-4f);
  EXPECT_NEAR(f.y, -std::sin(10.0f * kDegToRad), 1e-4f);
  EXPECT_NEAR(f.x, 0.0f, 1e-5f);
  EXPECT_TRUE(logs.contains("no GameManager in the scene")) << logs.text();
}

// The fighter walks screen-right at 3 m/s for 1.5 s, hops, then stands. The rig's path, sampled at the
// same game times, must not depend on the frame rate, and with an offset it settles at aim + offset.
struct FrameRateCase {
  double frameTime;
  const char* name;
};
void PrintTo(const FrameRateCase& c, std::ostream* os) { *os << c.name; }

class RigFrameRate : public Rig, public ::testing::WithParamInterface<FrameRateCase> {};

Vec3 walkPath(double t) {
  const float x = static_cast<float>(-3.0 * std::min(t, 1.5));
  const float hop = (t > 0.6 && t < 1.0) ? static_cast<float>(std::sin((t - 0.6) / 0.4 * kPi) * 1.2) : 0.0f;
  return Vec3(x, hop, 0.5f);
}

std::vector<Vec3> followPath(World& w, SceneObject& fighter, CameraFollow& rig, double frameTime) {
  std::vector<Vec3> samples;
  const double sampleEvery = 0.25;
  double next = sampleEvery;
  while (w.clock().gameTime() < 4.0 - 1e-9) {
    fighter.transform().setPosition(walkPath(w.clock().gameTime()));
    w.step(1, frameTime);
    if (w.clock().gameTime() >= next - 1e-9) {
      samples.push_back(rig.transform().position());
      next += sampleEvery;
    }
  }
  return samples;
}

TEST_P(RigFrameRate, TheFollowPathIsTheSameAtEveryFrameRate) {
  rig->AdditionalOffset = Vec3(1.0f, 0.5f, 0.0f);
  const std::vector<Vec3> path = followPath(w(), *fighter, *rig, GetParam().frameTime);
  // The reference: the same walk at 1/60 s in a world of its own.
  World ref;
  SceneObject& f2 = ref.createObject("Fighter");
  f2.setTag("Player");
  auto* rig2 = ref.createObject("GameCamera").addComponent<CameraFollow>();
  rig2->distanceToTarget = rig->distanceToTarget;
  rig2->heightOffset = rig->heightOffset;
  rig2->MinLeft = rig->MinLeft;
  rig2->MaxRight = rig->MaxRight;
  rig2->AdditionalOffset = rig->AdditionalOffset;
  const std::vector<Vec3> reference = followPath(ref, f2, *rig2, 1.0 / 60.0);
  ASSERT_EQ(path.size(), reference.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "t = " << (i + 1) * 0.25);
    EXPECT_NEAR(path[i].x, reference[i].x, 0.12f);
    EXPECT_NEAR(path[i].y, reference[i].y, 0.06f);
    EXPECT_NEAR(path[i].z, reference[i].z, 1e-4f);
  }
  // Standing at x = -4.5 since t = 1.5: settled at the aim plus the offset, not offset / (damp x dt) away.
  EXPECT_NEAR(path.back().x, -4.5f + 1.0f, 0.01f);
  EXPECT_NEAR(path.back().y, 3.6f + 0.5f, 0.01f);
  EXPECT_NEAR(path.back().z, 11.5f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, RigFrameRate,
                         ::testing::Values(FrameRateCase{1.0 / 30.0, "At30"},
                                           FrameRateCase{1.0 / 60.0, "At60"},
                                           FrameRateCase{1.0 / 144.0, "At144"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rig, TheRigStaysBetweenItsLimits) {
  rig->MinLeft = 10.0f;
  rig->MaxRight = -50.0f;
  struct Case {
    float fighterX, rigX;
  };
  for (Case c : {Case{20, 10}, Case{-60, -50}, Case{4, 4}, Case{-49, -49}}) {
    SCOPED_TRACE(c.fighterX);
    place(Vec3(c.fighterX, 0, 0));
    simulate(5.0);
    EXPECT_NEAR(rigPos().x, c.rigX, 0.01f);
  }
}

TEST_F(Rig, TheWaveAreaIsTheScreenRightLimitUntilItMoves) {
  rig->UseWaveAreaCollider = true;
  rig->AreaColliderViewOffset = 3.0f;
  rig->CurrentAreaCollider = &area(-20.0f);
  place(Vec3(-40, 0, 0));
  simulate(5.0);
  EXPECT_NEAR(rigPos().x, -17.0f, 1e-3f);
  // The next wave's area (the wave system sets it when the wave is cleared).
  rig->CurrentAreaCollider = &area(-35.0f);
  simulate(5.0);
  EXPECT_NEAR(rigPos().x, -32.0f, 1e-3f);
  // Screen-left of the area the level's own limit holds.
  place(Vec3(150, 0, 0));
  simulate(5.0);
  EXPECT_NEAR(rigPos().x, 100.0f, 1e-3f);
  // No area (the last wave): the flag is cleared and MaxRight is the limit again.
  rig->CurrentAreaCollider.reset();
  place(Vec3(-150, 0, 0));
  simulate(5.0);
  EXPECT_FALSE(rig->UseWaveAreaCollider);
  EXPECT_NEAR(rigPos().x, -100.0f, 1e-3f);
  // Without the flag an area set later is ignored.
  rig->CurrentAreaCollider = &area(-20.0f);
  simulate(1.0);
  EXPECT_NEAR(rigPos().x, -100.0f, 1e-3f);
}

TEST_F(Rig, DepthIsFollowedOnlyWhenAsked) {
  place(Vec3(0, 0, -3));
  simulate(3.0);
  EXPECT_NEAR(rigPos().z, 11.5f, 1e-5f);
  rig->FollowZAxis = true;
  simulate(4.0);
  EXPECT_NEAR(rigPos().z, -3.0f + 11.5f, 0.01f);
  place(Vec3(0, 0, 2));
  step(3);
  EXPECT_GT(rigPos().z, 8.5f) << "damped, not snapped";
  EXPECT_LT(rigPos().z, 13.0f);
}

TEST_F(Rig, AFighterPlacedLaterIsFoundOnTheNextPhysicsStep) {
  world->destroyNow(*fighter);
  step(5);
  EXPECT_FALSE(rig->target);
  const Vec3 still = rigPos();
  SceneObject& late = spawn("LateFighter");
  late.setTag("Player");
  late.transform().setPosition(Vec3(-7, 0, 0));
  step(2);  // a 1/60 s frame runs at most one 0.02 s physics step
  EXPECT_EQ(rig->target.get(), &late);
  EXPECT_NE(rigPos().x, still.x);
  EXPECT_NEAR(rigPos().x, -7.0f, 1e-4f) << "snapped to it";
}

TEST_F(Rig, ASetTargetIsFollowedInsteadOfTheTaggedFighter) {
  step();
  SceneObject& revived = spawn("Revived");
  revived.transform().setPosition(Vec3(-9, 0, 0));
  rig->target = &revived;
  simulate(4.0);
  EXPECT_NEAR(rigPos().x, -9.0f, 0.01f);
}

TEST_F(Rig, ThePickupStyleSitsHigherAndKeepsTheRotationItWasGiven) {
  place(Vec3(-3, 0, 0));
  step();
  rig->setEnabled(false);  // the style is driven by hand here
  const Quat levelStart = eulerDegrees(Vec3(38, 180, 0));
  rig->transform().setRotation(levelStart);
  for (int i = 0; i < 300; ++i) rig->FollowTarget_OnUpdate_PickupGame(1.0f / 60.0f);
  EXPECT_NEAR(rigPos().x, -3.0f, 1e-3f);
  EXPECT_NEAR(rigPos().y, 3.6f + 7.7f, 1e-3f);
  EXPECT_NEAR(rigPos().z, 11.5f, 1e-5f);
  const Quat r = rig->transform().rotation();
  EXPECT_NEAR(std::abs(glm::dot(r, levelStart)), 1.0f, 1e-5f);
  // The normal style forces its own rotation and comes back down.
  for (int i = 0; i < 300; ++i) rig->FollowTarget_OnUpdate(1.0f / 60.0f);
  EXPECT_NEAR(rigPos().y, 3.6f, 1e-3f);
  EXPECT_NEAR(rig->transform().forward().y, -std::sin(10.0f * kDegToRad), 1e-4f);
}

}  // namespace
