// Probes of layers that hold only static boxes take their candidates from the static box index; every
// other probe walks the broadphase. Both must give the same answers, and the index must follow every
// change of the boxes at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/core/Random.h"

using namespace kb;

namespace {

constexpr int kEnv = 11;    // static boxes only (until a test adds something else)
constexpr int kUnits = 8;   // a dynamic body: probes of this layer walk the broadphase
constexpr int kProps = 10;  // static boxes, like kEnv, used to mix masks
const uint32_t kEnvBit = PhysicsLayers::bit(kEnv), kUnitsBit = PhysicsLayers::bit(kUnits);

BodyDesc box(Vec3 centre, Vec3 size, int layer, Quat rotation = identityQuat()) {
  BodyDesc d;
  d.shape = ShapeDesc::box(Vec3(0.0f), size);
  d.position = centre;
  d.rotation = rotation;
  d.layer = layer;
  return d;
}

/// A street: one long ground box, kerbs and walls of several sizes (some turned, some spanning many
/// cells), props on another static layer, and one dynamic unit far away on its own layer.
struct Street {
  Street() {
    bodies.push_back(world.createBody(box(Vec3(0, -0.5f, 0), Vec3(400, 1, 8), kEnv)));
    for (int i = 0; i < 60; ++i) {
      const float x = -190.0f + 6.3f * static_cast<float>(i);
      const Quat turn = eulerDegrees(Vec3(0, static_cast<float>(i * 17 % 90), 0));
      bodies.push_back(
          world.createBody(box(Vec3(x, 0.25f, 3.5f), Vec3(1.0f + i % 3, 0.5f, 0.5f), kEnv, turn)));
      if (i % 7 == 0) bodies.push_back(world.createBody(box(Vec3(x, 1, -3), Vec3(13, 2, 0.4f), kEnv)));
      if (i % 5 == 0) bodies.push_back(world.createBody(box(Vec3(x + 1, 0.4f, 0), Vec3(0.8f), kProps)));
    }
    BodyDesc unitDesc = BodyDesc::character(Vec3(0, 50, 0), 0.3f, 1.8f, kUnits);
    unitDesc.useGravity = false;
    unit = world.createBody(unitDesc);
  }

  using Ids = std::vector<BodyId>;
  static Ids copy(std::span<const BodyId> s) { return Ids(s.begin(), s.end()); }
  /// Bodies of `ids` on layers of `mask`.
  Ids only(const Ids& ids, uint32_t mask) const {
    Ids out;
    for (BodyId id : ids)
      if (mask & PhysicsLayers::bit(world.layer(id))) out.push_back(id);
    return out;
  }

  PhysicsWorld world;
  std::vector<BodyId> bodies;
  BodyId unit;
};

/// Every kind of probe at `at`, with `mask` and through the broadphase (the mask widened by the units'
/// layer, whose results are then narrowed back): both must agree.
void expectSameAnswers(Street& s, Vec3 at, uint32_t mask, const char* where) {
  SCOPED_TRACE(where);
  const uint32_t wide = mask | kUnitsBit;
  using Ids = Street::Ids;
  const Ids sphere = Street::copy(s.world.overlapSphere(at, 0.6f, mask));
  EXPECT_EQ(sphere, s.only(Street::copy(s.world.overlapSphere(at, 0.6f, wide)), mask));
  const Vec3 low = at - Vec3(0, 1.2f, 0);
  const Ids capsule = Street::copy(s.world.overlapCapsule(at, low, 0.3f, mask));
  EXPECT_EQ(capsule, s.only(Street::copy(s.world.overlapCapsule(at, low, 0.3f, wide)), mask));
  const Ids boxes = Street::copy(s.world.overlapBox(at, Vec3(0.5f, 0.5f, 2.5f), mask));
  EXPECT_EQ(boxes, s.only(Street::copy(s.world.overlapBox(at, Vec3(0.5f, 0.5f, 2.5f), wide)), mask));
  // A ray that meets no unit: the far unit sits 50 m up, out of a 3 m ray's reach.
  const auto ray = s.world.raycast(at, Vec3(0, -1, 0), 3.0f, mask);
  const auto wideRay = s.world.raycast(at, Vec3(0, -1, 0), 3.0f, wide);
  ASSERT_EQ(ray.has_value(), wideRay.has_value());
  if (ray) {
    EXPECT_EQ(ray->body, wideRay->body);
    EXPECT_EQ(ray->distance, wideRay->distance);
    EXPECT_EQ(ray->point, wideRay->point);
  }
}

TEST(StaticBoxIndex, ProbesOfStaticBoxLayersAnswerAsTheBroadphaseDoes) {
  Street s;
  s.world.step(test::kStep);  // Bullet grows the bounds after a step; the answers must not care
  Random rng(5);
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    const Vec3 at(rng.range(-205.0f, 205.0f), rng.range(-0.2f, 2.5f), rng.range(-4.5f, 4.5f));
    expectSameAnswers(s, at, kEnvBit, "environment");
    expectSameAnswers(s, at, kEnvBit | PhysicsLayers::bit(kProps), "environment and props");
    hits += !s.world.overlapSphere(at, 0.6f, kEnvBit).empty();
    if (HasFailure()) return;
  }
  EXPECT_GT(hits, 100) << "the probes must meet boxes, or the comparison shows nothing";
  // Probes off both ends of the street and across many cells at once.
  expectSameAnswers(s, Vec3(-260, 0.5f, 0), kEnvBit, "beyond the first cell");
  expectSameAnswers(s, Vec3(260, 0.5f, 0), kEnvBit, "beyond the last cell");
  const Street::Ids wide = Street::copy(s.world.overlapBox(Vec3(0, 0, 0), Vec3(30, 3, 5), kEnvBit));
  EXPECT_EQ(wide, s.only(Street::copy(s.world.overlapBox(Vec3(0, 0, 0), Vec3(30, 3, 5), kEnvBit | kUnitsBit)),
                         kEnvBit));
  EXPECT_EQ(std::count(wide.begin(), wide.end(), s.bodies[0]), 1) << "a box in many cells is found once";
}

TEST(StaticBoxIndex, ProbesSeeEveryChangeOfTheBoxesAtOnce) {
  Street s;
  const Vec3 spot(500, 0.5f, 0);  // nothing there yet
  auto seesAt = [&](Vec3 at, BodyId id) {
    const auto r = s.world.overlapSphere(at, 0.4f, kEnvBit);
    return std::find(r.begin(), r.end(), id) != r.end();
  };
  auto sees = [&](BodyId id) { return seesAt(spot, id); };
  auto rayHits = [&]() -> std::optional<BodyId> {
    const auto hit = s.world.raycast(spot + Vec3(0, 2, 0), Vec3(0, -1, 0), 3.0f, kEnvBit);
    return hit ? std::optional<BodyId>(hit->body) : std::nullopt;
  };
  EXPECT_TRUE(s.world.overlapSphere(spot, 0.4f, kEnvBit).empty());
  const BodyId added = s.world.createBody(box(spot, Vec3(1.0f), kEnv));
  EXPECT_TRUE(sees(added)) << "created";
  EXPECT_EQ(rayHits(), added);
  s.world.setPosition(added, spot + Vec3(40, 0, 0));
  EXPECT_FALSE(sees(added)) << "moved away";
  EXPECT_TRUE(seesAt(spot + Vec3(40, 0, 0), added)) << "found where it went, cells away";
  s.world.setPosition(added, spot);
  EXPECT_TRUE(sees(added)) << "moved back";
  s.world.setEnabled(added, false);
  EXPECT_FALSE(sees(added)) << "disabled";
  EXPECT_EQ(rayHits(), std::nullopt);
  s.world.setEnabled(added, true);
  EXPECT_TRUE(sees(added)) << "enabled";
  s.world.setShape(added, ShapeDesc::box(Vec3(0.0f), Vec3(0.2f)));
  EXPECT_EQ(s.world.overlapSphere(spot + Vec3(0.45f, 0, 0), 0.1f, kEnvBit).size(), 0u) << "shrunk";
  s.world.setShape(added, ShapeDesc::box(Vec3(0.0f), Vec3(1.0f)));
  s.world.setLayer(added, kProps);
  EXPECT_FALSE(sees(added)) << "on another layer";
  s.world.setLayer(added, kEnv);
  EXPECT_TRUE(sees(added)) << "back on its layer";

  // Something other than a static box on the layer: probes of it see that body too, through the
  // broadphase, until it leaves.
  const BodyId sphere = s.world.createBody([&] {
    BodyDesc d;
    d.shape = ShapeDesc::sphere(Vec3(0.0f), 0.3f);
    d.position = spot + Vec3(0, 0.5f, 0);
    d.layer = kEnv;
    return d;
  }());
  EXPECT_TRUE(sees(sphere));
  EXPECT_TRUE(sees(added));
  s.world.setMotionType(added, MotionType::Kinematic);
  EXPECT_TRUE(sees(added)) << "a kinematic body is probed through the broadphase";
  s.world.removeBody(sphere);
  s.world.setMotionType(added, MotionType::Static);
  EXPECT_TRUE(sees(added)) << "static again";
  s.world.removeBody(added);
  EXPECT_TRUE(s.world.overlapSphere(spot, 0.4f, kEnvBit).empty()) << "removed";
  EXPECT_EQ(rayHits(), std::nullopt);
}

}  // namespace
