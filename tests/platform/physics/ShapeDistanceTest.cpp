// The exact segment and ray tests behind the short probes, against brute-force references, and the
// short ray path against Bullet's ray test in one scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "PhysicsFixture.h"
#include "platform/physics/ShapeDistance.h"

using namespace kb;

namespace {

/// Closest squared distance of many points along a–b to the box, refined around the best sample: a
/// reference that shares no code with the piecewise minimum it checks.
float sampledSegmentBoxSq(Vec3 a, Vec3 b, Vec3 half) {
  auto at = [&](float t) {
    const Vec3 p = a + t * (b - a);
    const Vec3 q = glm::clamp(p, -half, half);
    return glm::dot(p - q, p - q);
  };
  float lo = 0.0f, hi = 1.0f;
  for (int round = 0; round < 6; ++round) {
    float bestT = lo, best = at(lo);
    for (int i = 1; i <= 200; ++i) {
      const float t = lo + (hi - lo) * static_cast<float>(i) / 200.0f;
      if (const float v = at(t); v < best) best = v, bestT = t;
    }
    const float span = (hi - lo) / 100.0f;
    lo = std::max(0.0f, bestT - span), hi = std::min(1.0f, bestT + span);
  }
  return at(0.5f * (lo + hi));
}

float sampledSegmentSegmentSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
  float best = 1e30f;
  for (int i = 0; i <= 400; ++i) {
    const Vec3 p = p1 + (q1 - p1) * (static_cast<float>(i) / 400.0f);
    // The closest point of the second segment to p, exactly.
    const Vec3 d = q2 - p2;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - p2, d) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec3 g = p - (p2 + t * d);
    best = std::min(best, glm::dot(g, g));
  }
  return best;
}

TEST(ShapeDistance, SegmentToBoxMatchesASampledReference) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-3.0f, 3.0f), size(0.05f, 2.0f);
  for (int i = 0; i < 400; ++i) {
    const Vec3 half(size(rng), size(rng), size(rng));
    const Vec3 a(pos(rng), pos(rng), pos(rng));
    // Every fourth segment is a point, every fourth runs parallel to an axis.
    Vec3 b(pos(rng), pos(rng), pos(rng));
    if (i % 4 == 0) b = a;
    if (i % 4 == 1) b = Vec3(a.x, a.y, b.z);
    const float exact = std::sqrt(segmentBoxDistanceSq(a, b, half));
    const float sampled = std::sqrt(sampledSegmentBoxSq(a, b, half));
    EXPECT_LE(exact, sampled + 1e-4f) << "case " << i;
    EXPECT_NEAR(exact, sampled, 2e-3f) << "case " << i;
  }
}

TEST(ShapeDistance, SegmentToBoxEdgeCases) {
  const Vec3 half(1.0f, 0.5f, 2.0f);
  const struct {
    const char* name;
    Vec3 a, b;
    float distance;
  } cases[] = {
      {"passes through", {-3, 0, 0}, {3, 0, 0}, 0.0f},
      {"inside", {0.1f, 0.1f, 0.1f}, {0.2f, -0.1f, 0.3f}, 0.0f},
      {"along a face, above", {-3, 0.8f, 0}, {3, 0.8f, 0}, 0.3f},
      {"past an edge", {2, 1.5f, 0}, {3, 1.5f, 0}, std::sqrt(1.0f + 1.0f)},
      {"diagonal past a corner", {2, 0.5f, 3}, {1, 1.5f, 3}, std::sqrt(0.5f + 1.0f)},
      {"touching a face", {1, -3, 0}, {1, 3, 0}, 0.0f},
      {"a point off a face", {0, -1.5f, 0}, {0, -1.5f, 0}, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(std::sqrt(segmentBoxDistanceSq(c.a, c.b, half)), c.distance, 1e-5f) << c.name;
}

TEST(ShapeDistance, SegmentToSegmentMatchesASampledReference) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-2.0f, 2.0f);
  auto v = [&] { return Vec3(pos(rng), pos(rng), pos(rng)); };
  for (int i = 0; i < 300; ++i) {
    const Vec3 p1 = v(), p2 = v();
    Vec3 q1 = v(), q2 = v();
    if (i % 5 == 0) q1 = p1;                     // a point and a segment
    if (i % 5 == 1) q2 = p2 + (q1 - p1) * 0.5f;  // parallel segments
    if (i % 5 == 2) q1 = p1, q2 = p2;            // two points
    const float exact = std::sqrt(segmentSegmentDistanceSq(p1, q1, p2, q2));
    const float sampled = std::sqrt(sampledSegmentSegmentSq(p1, q1, p2, q2));
    EXPECT_LE(exact, sampled + 1e-4f) << "case " << i;
    EXPECT_NEAR(exact, sampled, 5e-3f) << "case " << i;
  }
}

TEST(ShapeDistance, RayAgainstBoxEntersThroughTheNearestFace) {
  const Vec3 half(1.0f, 0.5f, 2.0f);
  const struct {
    const char* name;
    Vec3 origin, dir;
    float max;
    bool hit;
    float distance;
    Vec3 normal;
  } cases[] = {
      {"down onto the top", {0.3f, 2, 0}, {0, -1, 0}, 3, true, 1.5f, {0, 1, 0}},
      {"from -x", {-4, 0, 0.5f}, {1, 0, 0}, 5, true, 3.0f, {-1, 0, 0}},
      {"slanted onto +z",
       {0, 0, 4},
       glm::normalize(Vec3(0.2f, 0, -1)),
       5,
       true,
       2.0f * std::sqrt(1.04f),
       {0, 0, 1}},
      {"too short", {0.3f, 2, 0}, {0, -1, 0}, 1.4f, false, 0, {}},
      {"starts inside", {0, 0, 0}, {0, -1, 0}, 3, false, 0, {}},
      {"starts on the top, pointing in", {0, 0.5f, 0}, {0, -1, 0}, 3, true, 0.0f, {0, 1, 0}},
      {"starts on the top, pointing out", {0, 0.5f, 0}, {0, 1, 0}, 3, false, 0, {}},
      {"parallel beside a face", {-4, 0.6f, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"points away", {0, 2, 0}, {0, 1, 0}, 10, false, 0, {}},
  };
  for (const auto& c : cases) {
    const auto hit = rayBox(c.origin, c.dir, c.max, half);
    ASSERT_EQ(hit.has_value(), c.hit) << c.name;
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.distance, 1e-5f) << c.name;
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-6f) << c.name;
  }
}

TEST(ShapeDistance, ShortRaysFindTheFirstSurfaceOfEveryShape) {
  // Turned boxes, spheres and standing capsules; the truth for each ray comes from marching along it in
  // 1 mm steps with an inside test per shape and halving the last step. Boxes take the exact slab test
  // (to 0.1 mm); spheres and capsules go to Bullet one body at a time (to 1 cm).
  test::PhysicsScene scene;
  struct Placed {
    BodyId id;
    BodyDesc desc;
  };
  std::vector<Placed> placed;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-4.0f, 4.0f), size(0.3f, 1.5f), angle(0.0f, kPi);
  for (int i = 0; i < 12; ++i) {
    BodyDesc d;
    d.position = Vec3(pos(rng), 0.5f + size(rng), pos(rng));
    if (i % 3 == 0) {
      d.rotation =
          glm::angleAxis(angle(rng), glm::normalize(Vec3(pos(rng), pos(rng), pos(rng)) + Vec3(0.01f)));
      d.shape = ShapeDesc::box(Vec3(0.0f), Vec3(size(rng), size(rng), size(rng)));
    }
    if (i % 3 == 1) d.shape = ShapeDesc::sphere(Vec3(0.0f), size(rng) * 0.5f);
    if (i % 3 == 2) d.shape = ShapeDesc::capsule(Vec3(0.0f), 0.3f, 1.2f + size(rng));
    placed.push_back({scene.world.createBody(d), d});
  }
  auto inside = [](const BodyDesc& d, Vec3 p) {
    const Vec3 local = glm::inverse(d.rotation) * (p - d.position);
    switch (d.shape.type) {
      case ShapeType::Box:
        return glm::all(glm::lessThanEqual(glm::abs(local), d.shape.size * 0.5f));
      case ShapeType::Sphere:
        return glm::length(local) <= d.shape.radius;
      case ShapeType::Capsule: {
        const float h = 0.5f * d.shape.height - d.shape.radius;
        const Vec3 axis(0.0f, std::clamp(local.y, -h, h), 0.0f);
        return glm::length(local - axis) <= d.shape.radius;
      }
    }
    return false;
  };
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const Vec3 origin(pos(rng), 0.2f + std::fabs(pos(rng)), pos(rng));
    const Vec3 dir = glm::normalize(Vec3(pos(rng), pos(rng) - 1.0f, pos(rng)) + Vec3(0.001f));
    constexpr float kLength = 3.9f;
    const auto got = scene.world.raycast(origin, dir, kLength, kAllLayers);
    // The truth: the ground and every placed body that the ray does not start inside.
    float truth = 1e30f;
    BodyId truthBody;
    bool truthIsBox = true;
    std::vector<Placed> all = placed;
    BodyDesc ground;
    ground.shape = ShapeDesc::box(Vec3(0.0f), Vec3(40.0f, 1.0f, 40.0f));
    ground.position = Vec3(0.0f, -0.5f, 0.0f);
    all.push_back({scene.ground, ground});
    for (const Placed& p : all) {
      if (inside(p.desc, origin)) continue;
      for (float t = 0.0f; t <= kLength + 0.001f; t += 0.001f) {
        if (!inside(p.desc, origin + dir * t)) continue;
        float lo = std::max(0.0f, t - 0.001f), hi = t;
        for (int k = 0; k < 20; ++k) {
          const float mid = 0.5f * (lo + hi);
          (inside(p.desc, origin + dir * mid) ? hi : lo) = mid;
        }
        if (hi < truth) truth = hi, truthBody = p.id, truthIsBox = p.desc.shape.type == ShapeType::Box;
        break;
      }
    }
    if (std::fabs(truth - kLength) < 0.02f) continue;  // at the length limit either answer is right
    if (truth > kLength) {
      EXPECT_FALSE(got.has_value()) << "ray " << i;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << "ray " << i << " should hit at " << truth;
    ++hits;
    EXPECT_EQ(got->body, truthBody) << "ray " << i;
    EXPECT_NEAR(got->distance, truth, truthIsBox ? 1e-4f : 1e-2f) << "ray " << i;
    EXPECT_NEAR(glm::length(got->point - (origin + dir * got->distance)), 0.0f, 1e-4f) << "ray " << i;
  }
  EXPECT_GT(hits, 100);
}

}  // namespace
