/*
 * Checks overlap queries and raycasts against shapes whose surfaces are placed at known distances.
 * A parameterised suite runs each pairing of target and probe shape at three gaps, and the plain
 * tests cover filtering, result order, freshness and bad arguments. Queries read the world's
 * current state, so edits to a body count without a step, and moved bodies are found where the
 * last step put them. Overlap results are listed by slot index, not by creation time.
 */
#include <gtest/gtest.h>

#include <string>

#include "PhysicsFixture.h"

using namespace kb;
using kb::test::PhysicsScene;

namespace {

// Every target has its +x surface (a face, an edge or a curve) at x = 0.5 around the origin; every probe
// approaches from +x with its nearest surface at x = 0.5 + gap.
enum class Target { Box, EdgeOnBox, Sphere, Capsule };
enum class Probe { Box, TurnedBox, Sphere, StandingCapsule, LyingCapsule };

// The gap is a signed distance along x: positive leaves space, zero makes the surfaces touch and
// negative makes them overlap. A touching pair counts as found.
struct QueryCase {
  Target target;
  Probe probe;
  float gap;
  bool found;
};

const char* targetName(Target t) {
  switch (t) {
    case Target::Box:
      return "Box";
    case Target::EdgeOnBox:
      return "EdgeOnBox";
    case Target::Sphere:
      return "Sphere";
    case Target::Capsule:
      return "Capsule";
  }
  return "?";
}

const char* probeName(Probe p) {
  switch (p) {
    case Probe::Box:
      return "Box";
    case Probe::TurnedBox:
      return "TurnedBox";
    case Probe::Sphere:
      return "Sphere";
    case Probe::StandingCapsule:
      return "StandingCapsule";
    case Probe::LyingCapsule:
      return "LyingCapsule";
  }
  return "?";
}

// Comparing with exactly zero works because the gaps are the literals from allCases, not computed
// values.
std::string gapName(float gap) {
  if (gap == 0.0f) return "Touching";
  if (gap < 0.0f) return "Overlapping";
  return "Apart";
}

// GoogleTest finds this overload by the argument's type and uses it to print a failing case in
// words instead of raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os) {
  *os << targetName(c.target) << "/" << probeName(c.probe) << "/" << gapName(c.gap);
}

// Gives 4 targets x 5 probes x 3 gaps = 60 cases. The 0.01 gap bounds the tolerance: a query that
// pads its shapes by that much would report a false hit.
std::vector<QueryCase> allCases() {
  std::vector<QueryCase> cases;
  for (Target t : {Target::Box, Target::EdgeOnBox, Target::Sphere, Target::Capsule}) {
    for (Probe p :
         {Probe::Box, Probe::TurnedBox, Probe::Sphere, Probe::StandingCapsule, Probe::LyingCapsule}) {
      cases.push_back({t, p, 0.0f, true});
      cases.push_back({t, p, -0.1f, true});
      cases.push_back({t, p, 0.01f, false});
    }
  }
  return cases;
}

class OverlapQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(OverlapQuery, FindsTouchingAndOverlappingShapesOnly) {
  const QueryCase c = GetParam();
  PhysicsWorld world;
  BodyDesc d;
  switch (c.target) {
    case Target::Box:
      d.shape = ShapeDesc::box(Vec3(0.0f), Vec3(1.0f));
      break;
    case Target::EdgeOnBox:  // turned 45 degrees about y: a vertical edge at x = 0.5
      // The side is 0.5 * sqrt(2) = 0.707, so half the diagonal is 0.707 * sqrt(2) / 2 = 0.5,
      // which puts the turned edge at x = 0.5.
      d.shape = ShapeDesc::box(Vec3(0.0f), Vec3(0.5f * std::sqrt(2.0f), 1.0f, 0.5f * std::sqrt(2.0f)));
      d.rotation = glm::angleAxis(kPi / 4, Vec3(0, 1, 0));
      break;
    case Target::Sphere:
      d.shape = ShapeDesc::sphere(Vec3(0.0f), 0.5f);
      break;
    case Target::Capsule:
      // The height of 3 includes the caps, so the straight part runs from y = -1 to 1 and the
      // probes near y = 0 meet a cylinder wall, not a cap.
      d.shape = ShapeDesc::capsule(Vec3(0.0f), 0.5f, 3.0f);
      break;
  }
  const BodyId target = world.createBody(d);
  // Comes to 0.5 when touching, 0.4 when overlapping and 0.51 when apart. Each probe below adds
  // its own reach to s, so its nearest point lands exactly there.
  const float s = 0.5f + c.gap;  // probe surface
  std::span<const BodyId> found;
  switch (c.probe) {
    case Probe::Box:
      // The second argument is half extents: a centre at s + 0.4 with a half width of 0.4 puts the
      // near face at s.
      found = world.overlapBox(Vec3(s + 0.4f, 0.1f, 0.0f), Vec3(0.4f, 0.2f, 0.3f), kAllLayers);
      break;
    case Probe::TurnedBox: {
      // Turned 45 degrees about z: its lowest-x point is an edge at distance 0.2 * sqrt(2).
      const Quat q = glm::angleAxis(kPi / 4, Vec3(0, 0, 1));
      found = world.overlapBox(Vec3(s + 0.2f * std::sqrt(2.0f), 0.0f, 0.0f), Vec3(0.2f), q, kAllLayers);
      break;
    }
    case Probe::Sphere:
      found = world.overlapSphere(Vec3(s + 0.3f, 0.0f, 0.0f), 0.3f, kAllLayers);
      break;
    case Probe::StandingCapsule:
      // The two points are the ends of the inner segment, not the tips, so the radius of 0.25 is
      // added around them and the side wall reaches x = s.
      found =
          world.overlapCapsule(Vec3(s + 0.25f, -0.2f, 0.0f), Vec3(s + 0.25f, 0.2f, 0.0f), 0.25f, kAllLayers);
      break;
    case Probe::LyingCapsule:
      // The segment runs along x, so here the round end cap is what reaches s, 0.25 in front of
      // the first point.
      found =
          world.overlapCapsule(Vec3(s + 0.25f, 0.0f, 0.0f), Vec3(s + 1.25f, 0.0f, 0.0f), 0.25f, kAllLayers);
      break;
  }
  if (c.found) {
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], target);
  } else {
    EXPECT_TRUE(found.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OverlapQuery, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<QueryCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in parameter
                           // names, so the slashes used by PrintTo can't be used here.
                           return std::string(targetName(info.param.target)) + "_" +
                                  probeName(info.param.probe) + "_" + gapName(info.param.gap);
                         });

}  // namespace

// Places four spheres in a row and changes one filter at a time, comparing the whole ordered list
// so that a wrong order fails as well as a wrong member.
TEST(PhysicsQuery, MaskTriggersDisabledAndRemovedBodiesFilterTheResult) {
  const PhysicsLayers layers = test::gameLayers();
  PhysicsWorld world(layers);
  const int enemy = layers.indexOf("Enemy");
  const int player = layers.indexOf("Player");
  auto body = [&](float x, int layer, bool trigger) {
    BodyDesc d;
    d.shape = ShapeDesc::sphere(Vec3(0.0f), 0.5f);
    d.position = Vec3(x, 0, 0);
    d.layer = layer;
    d.isTrigger = trigger;
    return world.createBody(d);
  };
  const BodyId e1 = body(0, enemy, false);
  const BodyId p1 = body(1, player, false);
  const BodyId e2 = body(2, enemy, false);
  const BodyId t1 = body(3, enemy, true);
  const uint32_t enemies = PhysicsLayers::bit(enemy);
  auto query = [&](uint32_t mask, QueryTriggers triggers = QueryTriggers::Include) {
    // The box covers x from -1.5 to 4.5, which takes in the spheres at 0 to 3 and the later one at
    // -1, so a body missing from the result was filtered out, not out of reach.
    const auto r = world.overlapBox(Vec3(1.5f, 0, 0), Vec3(3.0f, 1.0f, 1.0f), mask, triggers);
    // Copied into a vector because std::span has no equality operator.
    return std::vector<BodyId>(r.begin(), r.end());
  };
  EXPECT_EQ(query(kAllLayers), (std::vector<BodyId>{e1, p1, e2, t1}));
  EXPECT_EQ(query(enemies), (std::vector<BodyId>{e1, e2, t1}));
  EXPECT_EQ(query(enemies, QueryTriggers::Ignore), (std::vector<BodyId>{e1, e2}));
  EXPECT_EQ(query(0), std::vector<BodyId>{});
  world.setEnabled(e2, false);
  EXPECT_EQ(query(enemies), (std::vector<BodyId>{e1, t1}));
  world.removeBody(e1);
  EXPECT_EQ(query(enemies), (std::vector<BodyId>{t1}));
  world.setEnabled(e2, true);
  // Re-enabling keeps the slot, so e2 returns to its old place ahead of t1.
  EXPECT_EQ(query(enemies), (std::vector<BodyId>{e2, t1}));
  // A new body takes the freed slot and sorts by it, not by creation time.
  const BodyId e3 = body(-1, enemy, false);
  EXPECT_EQ(e3.index, e1.index);
  EXPECT_EQ(query(kAllLayers), (std::vector<BodyId>{e3, p1, e2, t1}));
}

// After the short settling run no step is taken, so each check sees the effect of the edit just
// before it.
TEST(PhysicsQuery, QueriesSeeChangesAtOnceWithoutAStep) {
  PhysicsScene scene;
  const BodyId hero = scene.character(Vec3(0.0f, 0.0f, 0.0f));
  scene.simulate(0.2f);
  const uint32_t layer0 = PhysicsLayers::bit(0), layer8 = PhysicsLayers::bit(8);
  auto heroAt = [&](Vec3 p, uint32_t mask) {
    // Looks for the hero's own handle instead of testing for an empty result, so other bodies on
    // the queried layer can't affect the answer.
    for (BodyId id : scene.world.overlapSphere(p, 0.1f, mask)) {
      if (id == hero) return true;
    }
    return false;
  };
  EXPECT_TRUE(heroAt(Vec3(0, 1, 0), layer0));
  scene.world.setLayer(hero, 8);
  EXPECT_FALSE(heroAt(Vec3(0, 1, 0), layer0));
  EXPECT_TRUE(heroAt(Vec3(0, 1, 0), layer8));
  scene.world.setPosition(hero, Vec3(5, 0, 0));
  EXPECT_FALSE(heroAt(Vec3(0, 1, 0), layer8));
  EXPECT_TRUE(heroAt(Vec3(5, 0.5f, 0), layer8));
  // The capsule centre is now 2 above the body position, so it spans y = 1.1 to 2.9: a probe at
  // 0.5 misses and one at 2.8 hits.
  scene.world.setShape(hero, ShapeDesc::capsule(Vec3(0, 2, 0), 0.3f, 1.8f));
  EXPECT_FALSE(heroAt(Vec3(5, 0.5f, 0), layer8));
  EXPECT_TRUE(heroAt(Vec3(5, 2.8f, 0), layer8));
  scene.world.setEnabled(hero, false);
  EXPECT_FALSE(heroAt(Vec3(5, 2.8f, 0), kAllLayers));
  EXPECT_FALSE(scene.world.raycast(Vec3(5, 5, 0), Vec3(0, -1, 0), 10, layer8).has_value());
}

TEST(PhysicsQuery, QueriesSeeBodiesWhereTheLastStepLeftThem) {
  PhysicsWorld world;
  BodyDesc d;
  d.motion = MotionType::Dynamic;
  d.useGravity = false;
  d.shape = ShapeDesc::sphere(Vec3(0.0f), 0.1f);
  const BodyId fast = world.createBody(d);
  // One step moves the ball by 10 * 0.02 = 0.2, so it then fills x = 0.1 to 0.3 and a 0.01 probe
  // at the old centre must find nothing.
  world.setVelocity(fast, Vec3(10.0f, 0, 0));
  world.step(0.02f);  // 0.2 m, well past Bullet's broadphase margins
  EXPECT_NEAR(world.position(fast).x, 0.2f, 1e-5f);
  EXPECT_EQ(world.overlapSphere(Vec3(0.2f, 0, 0), 0.01f, kAllLayers).size(), 1u);
  EXPECT_EQ(world.overlapSphere(Vec3(0.0f, 0, 0), 0.01f, kAllLayers).size(), 0u);
  EXPECT_TRUE(world.raycast(Vec3(0.2f, 1, 0), Vec3(0, -1, 0), 2, kAllLayers).has_value());
}

TEST(PhysicsQuery, RayHitsTheClosestBodyOfTheMaskWithinItsLength) {
  PhysicsScene scene;
  // Along the ray at y = 1 the trigger starts at x = 0.75, this box at 2.5 and the far one at 5.5,
  // which are the distances expected in the table.
  const BodyId near = scene.staticBox(Vec3(3, 1, 0), Vec3(1.0f), 8);
  const BodyId far = scene.staticBox(Vec3(6, 1, 0), Vec3(1.0f), 9);
  const BodyId trigger = scene.staticBox(Vec3(1, 1, 0), Vec3(0.5f), 8, true);
  // A null hit means that a miss is expected. The first direction has length 2 but the distance is
  // still 2.5, so length and distance are in world units, not multiples of the direction. The
  // slanted ray drops from y = 3 to 1.5 while x goes from 1.5 to 3, a path of 1.5 * sqrt(2). A ray
  // that starts inside a box doesn't hit that box.
  const struct {
    const char* name;
    Vec3 origin, direction;
    float length;
    uint32_t mask;
    QueryTriggers triggers;
    BodyId hit;
    float distance;
    Vec3 normal;
  } cases[] = {
      {"closest of two",
       {0, 1, 0},
       {2, 0, 0},
       10,
       (1u << 8) | (1u << 9),
       QueryTriggers::Ignore,
       near,
       2.5f,
       {-1, 0, 0}},
      {"mask skips the near one",
       {0, 1, 0},
       {1, 0, 0},
       10,
       1u << 9,
       QueryTriggers::Ignore,
       far,
       5.5f,
       {-1, 0, 0}},
      {"trigger in front",
       {0, 1, 0},
       {1, 0, 0},
       10,
       kAllLayers,
       QueryTriggers::Include,
       trigger,
       0.75f,
       {-1, 0, 0}},
      {"too short", {0, 1, 0}, {1, 0, 0}, 2.4f, 1u << 8, QueryTriggers::Ignore, {}, 0, {}},
      {"just long enough",
       {0, 1, 0},
       {1, 0, 0},
       2.51f,
       1u << 8,
       QueryTriggers::Ignore,
       near,
       2.5f,
       {-1, 0, 0}},
      {"passes above", {0, 1.6f, 0}, {1, 0, 0}, 10, kAllLayers, QueryTriggers::Include, {}, 0, {}},
      {"down onto the ground",
       {3, 5, 4},
       {0, -1, 0},
       10,
       1u << 0,
       QueryTriggers::Ignore,
       scene.ground,
       5.0f,
       {0, 1, 0}},
      {"slanted onto the top face",
       {1.5f, 3, 0},
       {1, -1, 0},
       10,
       1u << 8,
       QueryTriggers::Ignore,
       near,
       std::sqrt(2.0f) * 1.5f,
       {0, 1, 0}},
      {"starts inside", {3, 1, 0}, {0, 0, 1}, 10, 1u << 8, QueryTriggers::Ignore, {}, 0, {}},
  };
  for (const auto& c : cases) {
    const auto hit = scene.world.raycast(c.origin, c.direction, c.length, c.mask, c.triggers);
    if (c.hit.isNull()) {
      EXPECT_FALSE(hit.has_value()) << c.name;
      continue;
    }
    // An assert, because the lines below dereference the optional.
    ASSERT_TRUE(hit.has_value()) << c.name;
    EXPECT_EQ(hit->body, c.hit) << c.name;
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
    const Vec3 expectPoint = c.origin + glm::normalize(c.direction) * c.distance;
    EXPECT_NEAR(glm::length(hit->point - expectPoint), 0.0f, 1e-4f) << c.name;
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-4f) << c.name;
  }
  // Five bad queries follow: a zero direction, a negative length, a negative radius, a negative
  // half extent and a NaN point. Each must return nothing and log one error.
  LogCapture log;
  EXPECT_FALSE(scene.world.raycast(Vec3(0.0f), Vec3(0.0f), 10, kAllLayers).has_value());
  EXPECT_FALSE(scene.world.raycast(Vec3(0.0f), Vec3(1, 0, 0), -1, kAllLayers).has_value());
  EXPECT_TRUE(scene.world.overlapSphere(Vec3(0.0f), -1.0f, kAllLayers).empty());
  EXPECT_TRUE(scene.world.overlapBox(Vec3(0.0f), Vec3(1, -1, 1), kAllLayers).empty());
  EXPECT_TRUE(scene.world.overlapCapsule(Vec3(0.0f), Vec3(std::nanf("")), 1, kAllLayers).empty());
  EXPECT_EQ(log.countAtLeast(LogLevel::Error), 5) << log.text();
}
