// How a pose reaches the tree: only values that differ from what a transform holds are written, yet a
// transform changed by another writer gets the pose back; channels a state leaves alone return to the
// rest pose; and rotation keys sampled through a clip's prepared spans give glm::slerp's bits.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "AnimTestSupport.h"
#include "platform/anim/AnimationClip.h"

using namespace kb;
using namespace kb::test;

namespace {

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
template <int L>
bool sameBits(glm::vec<L, float> a, glm::vec<L, float> b) {
  for (int i = 0; i < L; ++i)
    if (!sameBits(a[i], b[i])) return false;
  return true;
}
bool sameBits(Quat a, Quat b) { return sameBits(Vec4(a.x, a.y, a.z, a.w), Vec4(b.x, b.y, b.z, b.w)); }

Vec4 asKey(Quat q) { return {q.x, q.y, q.z, q.w}; }

// [SECTION] The remembered key

TEST(ClipKeys, ARememberedKeyGivesTheBitsOfAFreshSearchInAnyOrder) {
  // Uneven keys with two at the same time (a jump); times visited forwards, back, across the jump,
  // outside the clip and from a key left by another track, all against a search from nothing.
  ClipTrack track;
  track.kind = TrackKind::Position;
  track.times = {0.0f, 0.1f, 0.35f, 0.5f, 0.5f, 0.9f, 1.0f};
  track.values = {Vec4(0),           Vec4(1, 2, 3, 0),  Vec4(-1, 0, 2, 0), Vec4(4, 4, 4, 0),
                  Vec4(-4, 0, 1, 0), Vec4(2, -2, 0, 0), Vec4(0, 0, 5, 0)};
  std::vector<float> ts;
  for (float t = -0.1f; t <= 1.1f; t += 0.03125f) ts.push_back(t);
  for (float t = 1.05f; t >= -0.05f; t -= 0.046875f) ts.push_back(t);
  for (float t : {0.5f, 0.49f, 0.5f, 0.51f, 0.95f, 0.05f, 0.35f, 0.3499f, 1.0f, 0.0f}) ts.push_back(t);
  for (const TrackInterp interp : {TrackInterp::Linear, TrackInterp::Smooth, TrackInterp::Step}) {
    track.interp = interp;
    for (const std::uint32_t start : {0u, 3u, 6u, 40u}) {
      std::uint32_t key = start;
      for (float t : ts) {
        const Vec4 got = track.sample(t, key), want = track.sample(t);
        EXPECT_TRUE(sameBits(got, want))
            << "interp " << static_cast<int>(interp) << ", key from " << start << ", t " << t;
      }
    }
  }
}

// [SECTION] Prepared rotation spans

struct SpanCase {
  const char* name;
  std::vector<Quat> keys;  // at times 0, 1, 2, ...
  TrackInterp interp;
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class RotationSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(RotationSpans, SampleGivesTheBitsOfGlmSlerp) {
  const SpanCase& c = GetParam();
  ClipTrack raw;
  raw.kind = TrackKind::Rotation;
  raw.width = 4;
  raw.interp = c.interp;
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    raw.times.push_back(static_cast<float>(i));
    raw.values.push_back(asKey(c.keys[i]));
  }
  AnimationClip clip;
  clip.setLength(static_cast<float>(c.keys.size() - 1));
  clip.addTrack(raw);
  const ClipTrack& prepared = clip.tracks()[0];
  ASSERT_EQ(prepared.spans.size(), c.keys.size() - 1) << "addTrack prepares one span per pair of keys";
  ASSERT_TRUE(raw.spans.empty()) << "the unprepared copy takes glm::slerp";
  const float end = static_cast<float>(c.keys.size() - 1);
  for (float t = -0.5f; t <= end + 0.5f; t += 0.0625f) {
    const Vec4 got = prepared.sample(t), want = raw.sample(t);
    EXPECT_TRUE(sameBits(got, want)) << "t " << t << ": (" << got.x << ", " << got.y << ", " << got.z << ", "
                                     << got.w << ") vs (" << want.x << ", " << want.y << ", " << want.z
                                     << ", " << want.w << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RotationSpans,
    ::testing::Values(
        SpanCase{"QuarterTurn", {identityQuat(), eulerDegrees({0, 90, 0})}, TrackInterp::Linear},
        SpanCase{"EqualKeysMix", {eulerDegrees({-4, 0, 0}), eulerDegrees({-4, 0, 0})}, TrackInterp::Smooth},
        SpanCase{"TinyStepMix", {identityQuat(), eulerDegrees({0, 0.001f, 0})}, TrackInterp::Linear},
        SpanCase{"FarHemisphereFlipped", {identityQuat(), -eulerDegrees({30, 0, 0})}, TrackInterp::Linear},
        SpanCase{"NearlyHalfTurn", {identityQuat(), eulerDegrees({0, 179, 0})}, TrackInterp::Smooth},
        SpanCase{"WalkCycle",
                 {eulerDegrees({8, -10, 0}), eulerDegrees({8, 0, 0}), eulerDegrees({8, 10, 0}),
                  eulerDegrees({8, 0, 0}), eulerDegrees({8, -10, 0})},
                 TrackInterp::Smooth},
        SpanCase{"Step",
                 {identityQuat(), eulerDegrees({0, 45, 0}), eulerDegrees({0, 90, 0})},
                 TrackInterp::Step}));

// [SECTION] Writing the pose

// Down and Up both turn the arm (held keys); only Up moves it; Wave turns it all the time.
const char* kController = R"({
  "states": [ { "name": "Down", "clip": "{DIR}/down.json" }, { "name": "Up", "clip": "{DIR}/up.json" },
              { "name": "Wave", "clip": "{DIR}/wave.json" } ] })";

class PoseWrites : public AnimFixture {
 protected:
  Animator& arm() {
    write("down.json", R"({ "length": 1, "loop": true, "tracks": [
        { "path": "Arm", "kind": "rotation", "keys": [[0, [0, 0, 30]]] } ] })");
    write("up.json", R"({ "length": 1, "loop": true, "tracks": [
        { "path": "Arm", "kind": "rotation", "keys": [[0, [-90, 0, 0]]] },
        { "path": "Arm", "kind": "position", "keys": [[0, [0, 2, 0]]] },
        { "path": "Arm", "kind": "scale", "keys": [[0, [1, 3, 1]]] } ] })");
    write("wave.json", R"({ "length": 1, "loop": true, "tracks": [
        { "path": "Arm", "kind": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 90]]] } ] })");
    auto& a = rig(kController, {"Arm"});
    armT = animated->transform().find("Arm");
    armT->setLocalPosition({0.5f, 1.0f, 0.0f});  // the rest pose captured at binding
    return a;
  }
  Transform* armT = nullptr;
};

TEST_F(PoseWrites, ATransformChangedByAnotherWriterGetsThePoseBack) {
  arm();
  step(2);
  const Quat held = armT->localRotation();
  EXPECT_NEAR(angleBetween(held, eulerDegrees({0, 0, 30})), 0.0f, 1e-3f);
  // Another writer turns and moves the arm between frames: the held rotation and the rest position (Up
  // drives the position, so Down holds it at rest) are put back.
  armT->setLocalRotation(eulerDegrees({0, 45, 0}));
  armT->setLocalPosition({7, 7, 7});
  step();
  EXPECT_TRUE(sameBits(armT->localRotation(), held)) << "the same rotation is written again";
  EXPECT_TRUE(sameBits(armT->localPosition(), Vec3(0.5f, 1.0f, 0.0f)));
  // A world matrix read between frames sees the pose, not a stale cache.
  const Vec3 tip = armT->transformPoint({0, 1, 0});
  const Vec3 expected = animated->transform().transformPoint(armT->localPosition() + held * Vec3(0, 1, 0));
  EXPECT_NEAR(glm::length(tip - expected), 0.0f, 1e-5f);
}

TEST_F(PoseWrites, ChannelsTheNewStateLeavesAloneReturnToRest) {
  auto& a = arm();
  step();
  ASSERT_TRUE(a.play("Up"));
  step();
  EXPECT_NEAR(armT->localPosition().y, 2.0f, 1e-6f);
  EXPECT_NEAR(armT->localScale().y, 3.0f, 1e-6f);
  // Down covers only the rotation: position and scale go back to the rest pose, also on the second visit.
  for (int visit = 0; visit < 2; ++visit) {
    ASSERT_TRUE(a.play("Down"));
    step();
    EXPECT_TRUE(sameBits(armT->localPosition(), Vec3(0.5f, 1.0f, 0.0f))) << "visit " << visit;
    EXPECT_TRUE(sameBits(armT->localScale(), Vec3(1.0f))) << "visit " << visit;
    EXPECT_NEAR(angleBetween(armT->localRotation(), eulerDegrees({0, 0, 30})), 0.0f, 1e-3f);
    ASSERT_TRUE(a.play("Up"));
    step();
    EXPECT_NEAR(armT->localPosition().y, 2.0f, 1e-6f) << "visit " << visit;
  }
  // A position set by hand while Up plays is overwritten by Up's track at the next frame.
  armT->setLocalPosition({9, 9, 9});
  step();
  EXPECT_NEAR(armT->localPosition().y, 2.0f, 1e-6f);
  EXPECT_NEAR(armT->localPosition().x, 0.0f, 1e-6f);
}

TEST_F(PoseWrites, AMovingTrackIsWrittenEveryFrameAndRebindTakesTheNewRest) {
  auto& a = arm();
  ASSERT_TRUE(a.play("Wave"));
  float last = -1.0f;
  for (int f = 1; f <= 5; ++f) {
    step();
    const float angle = angleBetween(armT->localRotation(), identityQuat());
    EXPECT_GT(angle, last) << "frame " << f;
    last = angle;
  }
  // A new rest pose taken by rebind() is what channels the state leaves alone return to.
  armT->setLocalPosition({0, -1, 0});
  a.rebind();
  ASSERT_TRUE(a.play("Up"));
  step();
  ASSERT_TRUE(a.play("Wave"));
  step();
  EXPECT_TRUE(sameBits(armT->localPosition(), Vec3(0, -1, 0)));
}

}  // namespace
