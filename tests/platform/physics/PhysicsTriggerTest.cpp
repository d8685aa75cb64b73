/*
 * Checks when trigger pairs begin and end, and how layers and enabled flags affect them. Each
 * world step compares overlaps and publishes enters and exits for that step, so a reader has to
 * collect them after each step or miss them. The tests move or edit bodies, step once, then
 * compare the published pairs with what an overlap query sees. Queries react to an edit at once,
 * while trigger events wait for the next step.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace kb;
using kb::test::kStep;
using kb::test::PhysicsScene;

namespace {

/// Counts trigger events over many steps.
struct TriggerLog {
  // Each event is kept with the step count at which it was read, so a test can check on which step
  // it came and not just how often.
  std::vector<std::pair<uint64_t, TriggerContact>> enters, exits;
  void read(const PhysicsWorld& world) {
    for (const TriggerContact& c : world.triggerEnters()) enters.push_back({world.stepCount(), c});
    for (const TriggerContact& c : world.triggerExits()) exits.push_back({world.stepCount(), c});
  }
};

// Asks with the trigger's world bounds, halved because overlapBox takes half extents. That matches
// an unrotated box exactly; for a sphere the bounds also include the corners around it.
bool touching(PhysicsWorld& world, BodyId trigger, BodyId other) {
  const Bounds b = world.bounds(trigger);
  for (BodyId id : world.overlapBox(b.centre(), b.size() * 0.5f, kAllLayers)) {
    if (id == other) return true;
  }
  return false;
}

}  // namespace

// The zone spans x = 2.5 to 3.5 and the hero's radius is 0.3, so contact is expected while the
// hero is between about x = 2.2 and 3.8.
TEST(PhysicsTrigger, WalkerEntersOnceAndExitsOnceOnTheStepItTouches) {
  PhysicsScene scene;
  const BodyId zone = scene.staticBox(Vec3(3.0f, 1.0f, 0.0f), Vec3(1.0f, 2.0f, 1.0f), 0, true);
  const BodyId hero = scene.character(Vec3(0.0f, 0.0f, 0.0f));
  TriggerLog log;
  scene.simulate(0.2f);
  // Events are read once, after the tenth step, so the zone's lasting overlap with the ground adds
  // no enter to the log.
  log.read(scene.world);
  ASSERT_TRUE(log.enters.empty());
  bool wasTouching = false;
  uint64_t firstTouch = 0, lastTouch = 0;
  for (int i = 0; i < 200; ++i) {  // 2 m/s for 4 s: from x = 0 through the zone to x = 8
    // The vertical speed is passed through unchanged, so setting the walk speed doesn't cancel
    // gravity or the ground's response.
    scene.world.setVelocity(hero, Vec3(2.0f, scene.world.velocity(hero).y, 0.0f));
    scene.world.step(kStep);
    log.read(scene.world);
    const bool now = touching(scene.world, zone, hero);
    if (now && !wasTouching) firstTouch = scene.world.stepCount();
    // This stores the first step without contact, which is the step the exit is expected on.
    if (!now && wasTouching) lastTouch = scene.world.stepCount();
    wasTouching = now;
  }
  ASSERT_EQ(log.enters.size(), 1u);
  EXPECT_EQ(log.enters[0].second, (TriggerContact{zone, hero}));
  EXPECT_EQ(log.enters[0].first, firstTouch) << "reported on the step the queries first see it";
  ASSERT_EQ(log.exits.size(), 1u);
  EXPECT_EQ(log.exits[0].second, (TriggerContact{zone, hero}));
  EXPECT_EQ(log.exits[0].first, lastTouch);
  EXPECT_GT(scene.world.position(hero).x, 7.0f) << "walked through: triggers do not block";
  // The zone stands on the ground: static pairs count too (a static mover can enter), and stay listed.
  ASSERT_EQ(scene.world.triggerOverlaps().size(), 1u);
  EXPECT_EQ(scene.world.triggerOverlaps()[0], (TriggerContact{zone, scene.ground}));
}

// Moves each body by setPosition alone, with no velocity set, to show that a trigger also notices
// movers that aren't dynamic, static ones included.
TEST(PhysicsTrigger, KinematicAndStaticMoversEnterOnce) {
  for (const MotionType motion : {MotionType::Kinematic, MotionType::Static}) {
    PhysicsWorld world;
    BodyDesc zoneDesc;
    zoneDesc.shape = ShapeDesc::sphere(Vec3(0.0f), 1.0f);
    zoneDesc.isTrigger = true;
    const BodyId zone = world.createBody(zoneDesc);
    BodyDesc moverDesc;
    moverDesc.motion = motion;
    moverDesc.shape = ShapeDesc::box(Vec3(0.0f), Vec3(0.5f));
    moverDesc.position = Vec3(-4.0f, 0.0f, 0.0f);
    const BodyId mover = world.createBody(moverDesc);
    TriggerLog log;
    for (int i = 1; i <= 100; ++i) {
      // The position is set before the step because the step is what compares overlaps. At i = 34
      // the mover is at -1.28, still 0.03 short of contact; at i = 35 it is at -1.2.
      world.setPosition(mover, Vec3(-4.0f + 0.08f * float(i), 0.0f, 0.0f));
      world.step(kStep);
      log.read(world);
      // Touches from x = -1.25 on: -4 + 0.08 i >= -1.25 first at i = 35 (step 35).
      if (i == 34) {
        EXPECT_TRUE(log.enters.empty());
      }
    }
    ASSERT_EQ(log.enters.size(), 1u) << int(motion);
    EXPECT_EQ(log.enters[0].first, 35u) << int(motion);
    EXPECT_EQ(log.enters[0].second, (TriggerContact{zone, mover}));
    // Contact ends past x = 1.25, first at i = 66 (x = 1.28), and the run goes on to x = 4, so the
    // exit falls well inside the loop.
    ASSERT_EQ(log.exits.size(), 1u) << int(motion);
  }
}

TEST(PhysicsTrigger, TwoTriggersMakeOnePairAndTheMatrixFiltersPairs) {
  PhysicsLayers layers;
  ASSERT_TRUE(layers.loadText(R"({"layers": [{"index": 0, "name": "Default"}, {"index": 3, "name": "Ghost"}],
                                  "ignoredPairs": [["Ghost", "Default"]]})",
                              "test"));
  PhysicsWorld world(layers);
  // One description is edited between calls. The centres end up at 0, 1.5 and -1.5 with radius 1:
  // a overlaps both others, but b and the ghost are 3 apart and never meet.
  BodyDesc d;
  d.shape = ShapeDesc::sphere(Vec3(0.0f), 1.0f);
  d.isTrigger = true;
  const BodyId a = world.createBody(d);
  d.position = Vec3(1.5f, 0, 0);
  const BodyId b = world.createBody(d);
  d.isTrigger = false;
  d.layer = 3;
  d.position = Vec3(-1.5f, 0, 0);
  const BodyId ghost = world.createBody(d);
  world.step(kStep);
  // Two triggers that overlap give a single pair with the earlier body first, not one event from
  // each side.
  ASSERT_EQ(world.triggerEnters().size(), 1u);
  EXPECT_EQ(world.triggerEnters()[0], (TriggerContact{a, b}));
  EXPECT_TRUE(touching(world, a, ghost)) << "queries use the caller's mask, not the matrix";

  world.setLayer(ghost, 0);
  world.step(kStep);
  ASSERT_EQ(world.triggerEnters().size(), 1u) << "a layer change is seen at the next step";
  EXPECT_EQ(world.triggerEnters()[0], (TriggerContact{a, ghost}));
}

TEST(PhysicsTrigger, DisablingOrRemovingABodyExitsAndReEnablingEntersAgain) {
  PhysicsScene scene;
  // The zone spans y = 2 to 4, clear of the ground, so the event counts below come from the sphere
  // alone.
  const BodyId zone = scene.staticBox(Vec3(0.0f, 3.0f, 0.0f), Vec3(2.0f), 0, true);
  BodyDesc d;
  d.motion = MotionType::Kinematic;
  d.shape = ShapeDesc::sphere(Vec3(0.0f), 0.5f);
  d.position = Vec3(0.0f, 3.0f, 0.0f);
  const BodyId inside = scene.world.createBody(d);
  scene.world.step(kStep);
  ASSERT_EQ(scene.world.triggerEnters().size(), 1u);

  scene.world.setEnabled(inside, false);
  EXPECT_FALSE(touching(scene.world, zone, inside)) << "at once for queries";
  scene.world.step(kStep);
  ASSERT_EQ(scene.world.triggerExits().size(), 1u);
  EXPECT_EQ(scene.world.triggerExits()[0], (TriggerContact{zone, inside}));
  scene.world.step(kStep);
  // An exit is published for one step and then dropped.
  EXPECT_TRUE(scene.world.triggerExits().empty());

  scene.world.setEnabled(inside, true);
  scene.world.step(kStep);
  ASSERT_EQ(scene.world.triggerEnters().size(), 1u);

  // Disabling the trigger itself ends its pairs too.
  scene.world.setEnabled(zone, false);
  scene.world.step(kStep);
  EXPECT_EQ(scene.world.triggerExits().size(), 1u);
  EXPECT_TRUE(scene.world.triggerOverlaps().empty());
  scene.world.setEnabled(zone, true);
  scene.world.step(kStep);
  EXPECT_EQ(scene.world.triggerEnters().size(), 1u);

  scene.world.removeBody(inside);
  scene.world.step(kStep);
  ASSERT_EQ(scene.world.triggerExits().size(), 1u);
  // The exit still arrives after the body is gone, but its handle is already stale, so code that
  // handles exits must check isValid before using it.
  EXPECT_FALSE(scene.world.isValid(scene.world.triggerExits()[0].other));
}

TEST(PhysicsTrigger, LayerChangeAndDisabledColliderTakeEffectOnCollisionsAtOnce) {
  PhysicsLayers layers;
  ASSERT_TRUE(layers.loadText(R"({"layers": [{"index": 0, "name": "Default"}, {"index": 3, "name": "Ghost"}],
                                  "ignoredPairs": [["Ghost", "Default"]]})",
                              "test"));
  PhysicsScene scene(layers);
  const BodyId hero = scene.character(Vec3(0.0f, 0.0f, 0.0f));
  const BodyId other = scene.character(Vec3(3.0f, 0.0f, 0.0f));
  scene.simulate(0.5f);
  ASSERT_NEAR(scene.world.position(hero).y, 0.0f, 0.01f);

  // On a layer that ignores the ground it falls through at once.
  scene.world.setLayer(hero, 3);
  // Half a second of free fall is about 0.5 * 9.81 * 0.25 = 1.2 m, well past the -0.5 limit.
  scene.simulate(0.5f);
  EXPECT_LT(scene.world.position(hero).y, -0.5f);
  // Back on the default layer it is caught again (it is still inside the 1 m thick ground box).
  scene.world.setLayer(hero, 0);
  scene.world.setPosition(hero, Vec3(0.0f, 0.5f, 0.0f));
  // Clears the roughly 4.9 m/s gained in the fall, so the hero drops from rest. Falling 0.5 m
  // takes about 0.32 s, which leaves time to settle within the second.
  scene.world.setVelocity(hero, Vec3(0.0f));
  scene.simulate(1.0f);
  EXPECT_NEAR(scene.world.position(hero).y, 0.0f, 0.02f);

  // Disabling the ground lets everything standing on it fall.
  scene.world.setEnabled(scene.ground, false);
  scene.simulate(0.5f);
  EXPECT_LT(scene.world.position(hero).y, -0.5f);
  EXPECT_LT(scene.world.position(other).y, -0.5f);
}
