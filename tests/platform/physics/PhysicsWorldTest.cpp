/*
 * Checks body motion, handles, input checks, bounds and debug drawing of PhysicsWorld through its
 * public calls. Most tests create bodies from a BodyDesc, set forces, velocities or positions,
 * advance by fixed steps and compare with values worked out by hand. Bodies are reached through
 * handles that go stale on removal, even when their slot is used again. The last test runs a whole
 * crowd twice and requires the same bits, which depends on a fixed step and a fixed order of
 * calls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PhysicsFixture.h"

using namespace kb;
using kb::test::kStep;
using kb::test::PhysicsScene;

TEST(PhysicsWorld, CharacterCapsuleLandsAndStandsOnTheGround) {
  PhysicsScene scene;
  const BodyId hero = scene.character(Vec3(1.0f, 2.0f, 0.0f));
  scene.simulate(0.3f);
  // In 0.3 s it falls about 0.5 * 9.81 * 0.09 = 0.44 m, to about y = 1.56.
  EXPECT_LT(scene.world.position(hero).y, 1.8f) << "it falls";
  scene.simulate(2.0f);
  const Vec3 p = scene.world.position(hero);
  // Feet on the top face (y = 0), within Bullet's resting penetration.
  EXPECT_NEAR(p.y, 0.0f, 0.01f);
  EXPECT_NEAR(p.x, 1.0f, 1e-3f);
  EXPECT_NEAR(glm::length(scene.world.velocity(hero)), 0.0f, 0.02f);
  EXPECT_NEAR(angleBetween(scene.world.rotation(hero), identityQuat()), 0.0f, 0.01f) << "stays upright";
  const Bounds b = scene.world.bounds(hero);
  // The body position is at the feet, not at the capsule centre, so the bounds start at p.y and
  // end 1.8 higher. The width is twice the radius, 0.6.
  EXPECT_NEAR(b.min.y, p.y, 1e-4f);
  EXPECT_NEAR(b.max.y, p.y + 1.8f, 1e-4f);
  EXPECT_NEAR(b.size().x, 0.6f, 1e-4f);
}

TEST(PhysicsWorld, VelocitySetEachStepMovesTheCharacterThatFar) {
  PhysicsScene scene;
  const BodyId hero = scene.character(Vec3(0.0f, 0.0f, 0.0f));
  scene.simulate(0.5f);
  const Vec3 start = scene.world.position(hero);
  for (int i = 0; i < 50; ++i) {  // one second
    const Vec3 v = scene.world.velocity(hero);
    // Keeping v.y leaves gravity and ground contact in charge of the height; writing zero here
    // would overrule them at each step.
    scene.world.setVelocity(hero, Vec3(2.0f, v.y, -1.0f));
    scene.world.step(kStep);
  }
  const Vec3 moved = scene.world.position(hero) - start;
  EXPECT_NEAR(moved.x, 2.0f, 0.01f);
  EXPECT_NEAR(moved.z, -1.0f, 0.01f);
  EXPECT_NEAR(moved.y, 0.0f, 0.01f) << "no friction drag, no hop";
  // Without friction it keeps sliding once no one sets it.
  scene.simulate(0.5f);
  // One second at 2 m/s plus half a second of gliding gives 3 m from the start.
  EXPECT_NEAR(scene.world.position(hero).x - start.x, 3.0f, 0.02f);
}

TEST(PhysicsWorld, ContinuousForceLastsOneStepAndImpulseActsAtOnce) {
  PhysicsWorld world;
  BodyDesc d;
  d.motion = MotionType::Dynamic;
  d.shape = ShapeDesc::sphere(Vec3(0.0f), 0.5f);
  d.mass = 2.0f;
  d.useGravity = false;
  const BodyId ball = world.createBody(d);

  // A continuous force is stored until the step and divided by mass: 10 / 2 * 0.02 = 0.1 m/s. The
  // second step must leave that value alone, or the force was kept too long.
  world.addForce(ball, Vec3(10.0f, 0.0f, 0.0f), ForceMode::Continuous);
  EXPECT_EQ(world.velocity(ball).x, 0.0f) << "a force acts during the step";
  world.step(kStep);
  EXPECT_NEAR(world.velocity(ball).x, 10.0f / 2.0f * kStep, 1e-6f);
  world.step(kStep);
  EXPECT_NEAR(world.velocity(ball).x, 0.1f, 1e-6f) << "cleared after one step";

  world.addForce(ball, Vec3(0.0f, 0.0f, 3.0f), ForceMode::Impulse);
  // An impulse changes the velocity without waiting for a step and doesn't depend on its length: 3
  // / 2 = 1.5.
  EXPECT_NEAR(world.velocity(ball).z, 1.5f, 1e-6f);

  // Static and kinematic bodies ignore forces and velocities.
  world.setMotionType(ball, MotionType::Kinematic);
  // The ball still had speed when it became kinematic, so the exact position check also shows that
  // the old velocity no longer moves it.
  world.addForce(ball, Vec3(100.0f), ForceMode::Impulse);
  world.setVelocity(ball, Vec3(5.0f));
  const Vec3 before = world.position(ball);
  world.step(kStep);
  EXPECT_EQ(world.position(ball), before);
}

TEST(PhysicsWorld, GravityIsSettableAndCanBeTurnedOffPerBody) {
  PhysicsWorld world;
  EXPECT_EQ(world.gravity(), Vec3(0.0f, -9.81f, 0.0f));
  BodyDesc d;
  d.motion = MotionType::Dynamic;
  d.shape = ShapeDesc::sphere(Vec3(0.0f), 0.2f);
  d.position = Vec3(0.0f, 10.0f, 0.0f);
  const BodyId falls = world.createBody(d);
  d.position.x = 5.0f;
  d.useGravity = false;
  const BodyId floats = world.createBody(d);

  // One step of 0.1 s adds -9.81 * 0.1 = -0.981. After gravity changes, the next adds -20 * 0.1 =
  // -2, for a total of -2.981.
  world.step(0.1f);
  EXPECT_NEAR(world.velocity(falls).y, -0.981f, 1e-4f);
  EXPECT_EQ(world.velocity(floats).y, 0.0f);

  world.setGravity(Vec3(0.0f, -20.0f, 0.0f));
  world.step(0.1f);
  EXPECT_NEAR(world.velocity(falls).y, -2.981f, 1e-4f);
  EXPECT_EQ(world.velocity(floats).y, 0.0f);

  world.setUseGravity(floats, true);
  world.step(0.1f);
  EXPECT_NEAR(world.velocity(floats).y, -2.0f, 1e-4f);
  world.setUseGravity(falls, false);
  const float v = world.velocity(falls).y;
  // Exact equality is meant: without gravity, nothing, damping included, may alter the speed of a
  // body in free flight.
  world.step(0.1f);
  EXPECT_EQ(world.velocity(falls).y, v);
}

TEST(PhysicsWorld, FrozenRotationKeepsATallBoxUprightOverAnEdge) {
  for (const bool frozen : {false, true}) {
    PhysicsWorld world;
    BodyDesc ground;
    ground.shape = ShapeDesc::box(Vec3(0.0f), Vec3(2.0f, 1.0f, 2.0f));
    ground.position = Vec3(0.0f, -0.5f, 0.0f);
    (void)world.createBody(ground);
    // Mostly hanging over the +x edge: it tips unless its rotation is frozen.
    BodyDesc box;
    box.motion = MotionType::Dynamic;
    box.shape = ShapeDesc::box(Vec3(0.0f), Vec3(0.5f, 2.0f, 0.5f));
    // The box covers x = 0.85 to 1.35 while the ground ends at x = 1, so its centre lies 0.1
    // beyond the edge. Its bottom starts 0.05 above the ground, so it drops a little first.
    box.position = Vec3(1.1f, 1.05f, 0.0f);
    box.freezeRotation = frozen;
    const BodyId id = world.createBody(box);
    for (int i = 0; i < 50; ++i) world.step(kStep);
    const float tilt = angleBetween(world.rotation(id), identityQuat());
    if (frozen) {
      EXPECT_NEAR(tilt, 0.0f, 0.01f);
      EXPECT_NEAR(world.position(id).y, 1.0f, 0.01f) << "rests on the edge";
    } else {
      // The limit is in degrees: two rotations can't be 20 radians apart.
      EXPECT_GT(tilt, 20.0f);
    }
  }
}

TEST(PhysicsWorld, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  PhysicsScene scene;
  BodyDesc d;
  d.motion = MotionType::Kinematic;
  // The shape centre is raised by half the box height, so a body position of y = 0 puts the box on
  // the ground and not halfway into it.
  d.shape = ShapeDesc::box(Vec3(0.0f, 0.5f, 0.0f), Vec3(1.0f));
  d.position = Vec3(-3.0f, 0.0f, 0.0f);
  const BodyId pusher = scene.world.createBody(d);
  const BodyId hero = scene.character(Vec3(0.0f, 0.0f, 0.0f));
  scene.simulate(0.2f);
  for (int i = 1; i <= 100; ++i) {  // 2 m/s for 2 s
    // Each step moves 0.04 m in 0.02 s. The world derives the 2 m/s checked below from that move,
    // since no velocity is ever set on the pusher.
    scene.world.setPosition(pusher, Vec3(-3.0f + 0.04f * float(i), 0.0f, 0.0f));
    scene.world.step(kStep);
  }
  EXPECT_NEAR(scene.world.position(pusher).x, 1.0f, 1e-5f);
  EXPECT_NEAR(scene.world.velocity(pusher).x, 2.0f, 1e-3f) << "velocity of the last move";
  EXPECT_NEAR(scene.world.velocity(pusher).y, 0.0f, 1e-4f);
  // The box ends at x = 1 with a half width of 0.5 and the hero's radius is 0.3, so the hero's
  // centre must be at 1.8 or beyond, less 0.02 for contact overlap.
  EXPECT_GT(scene.world.position(hero).x, 1.0f + 0.5f + 0.3f - 0.02f) << "pushed ahead of the box";
}

TEST(PhysicsWorld, HandlesReadAsInvalidAfterRemovalEvenWhenTheSlotIsReused) {
  PhysicsWorld world;
  // A default-made handle is the null handle and never names a body.
  EXPECT_FALSE(world.isValid(BodyId{}));
  const BodyId a = world.createBody(BodyDesc{});
  const BodyId b = world.createBody(BodyDesc{});
  EXPECT_TRUE(world.isValid(a));
  EXPECT_NE(a, b);
  EXPECT_EQ(world.bodyCount(), 2);
  world.removeBody(a);
  EXPECT_FALSE(world.isValid(a));
  EXPECT_EQ(world.bodyCount(), 1);
  const BodyId c = world.createBody(BodyDesc{});
  EXPECT_EQ(c.index, a.index) << "slot reused";
  // The index is the same but the handles differ, so the index alone doesn't identify a body. This
  // is what keeps an old handle from reaching the new body in its slot.
  EXPECT_NE(c, a);
  EXPECT_FALSE(world.isValid(a));
  EXPECT_TRUE(world.isValid(c));

  LogCapture log;
  // Each of the four calls on a stale or null handle logs one line and changes nothing; reading a
  // position that way gives zero.
  world.setVelocity(a, Vec3(1.0f));
  world.removeBody(a);
  EXPECT_EQ(world.position(a), Vec3(0.0f));
  world.setLayer(BodyId{}, 3);
  EXPECT_EQ(log.lines().size(), 4u) << log.text();
  EXPECT_EQ(log.count("invalid body handle"), 4);
  // The bodies b and c are still there after the refused calls.
  EXPECT_TRUE(world.overlapSphere(Vec3(0.0f), 10.0f, kAllLayers).size() == 2);
}

TEST(PhysicsWorld, BadDescriptionsFallBackWithOneLineEach) {
  PhysicsWorld world;
  LogCapture log;
  BodyDesc d;
  d.motion = MotionType::Dynamic;
  d.layer = 40;
  d.mass = -1.0f;
  d.shape = ShapeDesc::capsule(Vec3(0.0f), -0.5f, std::nanf(""));
  const BodyId id = world.createBody(d);
  // One error each for the layer, the mass, the radius and the height. The body is still created,
  // with a usable value in place of each bad one.
  EXPECT_EQ(log.countAtLeast(LogLevel::Error), 4) << log.text();
  EXPECT_EQ(world.layer(id), 0);
  EXPECT_EQ(world.mass(id), 1.0f);
  EXPECT_GT(world.shape(id).radius, 0.0f);
  log.clear();
  // A zero or NaN step length is refused before the step count moves. The three setters after it
  // make up the rest of the five errors.
  world.step(0.0f);
  world.step(std::nanf(""));
  world.setMass(id, 0.0f);
  world.setLayer(id, 32);
  world.setTransform(id, Vec3(std::nanf("")), identityQuat());
  EXPECT_EQ(log.countAtLeast(LogLevel::Error), 5) << log.text();
  EXPECT_EQ(world.stepCount(), 0u);
}

TEST(PhysicsWorld, BoundsFollowTheShapeAndItsRotation) {
  PhysicsWorld world;
  const Quat quarterZ = glm::angleAxis(kPi / 2, Vec3(0, 0, 1));
  const Quat eighthY = glm::angleAxis(kPi / 4, Vec3(0, 1, 0));
  // With the body at (1, 1, 3), the first sphere is centred at y = 2 because its shape is offset
  // by 1. The quarter turn lays the capsule along x, so its half height of 1.5 gives -0.5 to 2.5.
  // A height of 0.4 is less than two radii, which leaves a plain sphere. The turned box reaches
  // half its diagonal, sqrt(1 + 1) = 1.41421, in x and z.
  const struct {
    const char* name;
    ShapeDesc shape;
    Quat rotation;
    Vec3 min, max;
  } cases[] = {
      {"sphere off centre",
       ShapeDesc::sphere(Vec3(0, 1, 0), 0.5f),
       identityQuat(),
       {0.5f, 1.5f, 2.5f},
       {1.5f, 2.5f, 3.5f}},
      {"standing capsule",
       ShapeDesc::capsule(Vec3(0.0f), 0.5f, 3.0f),
       identityQuat(),
       {0.5f, -0.5f, 2.5f},
       {1.5f, 2.5f, 3.5f}},
      {"lying capsule",
       ShapeDesc::capsule(Vec3(0.0f), 0.5f, 3.0f),
       quarterZ,
       {-0.5f, 0.5f, 2.5f},
       {2.5f, 1.5f, 3.5f}},
      {"short capsule is a sphere",
       ShapeDesc::capsule(Vec3(0.0f), 0.5f, 0.4f),
       identityQuat(),
       {0.5f, 0.5f, 2.5f},
       {1.5f, 1.5f, 3.5f}},
      {"turned box",
       ShapeDesc::box(Vec3(0.0f), Vec3(2, 1, 2)),
       eighthY,
       {1 - 1.41421f, 0.5f, 3 - 1.41421f},
       {1 + 1.41421f, 1.5f, 3 + 1.41421f}},
  };
  for (const auto& c : cases) {
    BodyDesc d;
    d.shape = c.shape;
    d.position = Vec3(1, 1, 3);
    d.rotation = c.rotation;
    // The bounds are read straight after creation, so they must be right before the first step.
    const Bounds b = world.bounds(world.createBody(d));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(b.min[k], c.min[k], 1e-4f) << c.name << " axis " << k;
      EXPECT_NEAR(b.max[k], c.max[k], 1e-4f) << c.name << " axis " << k;
    }
  }
}

TEST(PhysicsWorld, DebugLinesOutlineEnabledCollidersInTheirColours) {
  PhysicsWorld world;
  BodyDesc box;
  box.shape = ShapeDesc::box(Vec3(0.0f), Vec3(2.0f));
  box.position = Vec3(0, 5, 0);
  const BodyId staticBox = world.createBody(box);
  BodyDesc ball;
  ball.motion = MotionType::Dynamic;
  ball.shape = ShapeDesc::sphere(Vec3(0.0f), 1.0f);
  ball.position = Vec3(10, 0, 0);
  const BodyId dynamicBall = world.createBody(ball);

  std::vector<DebugLine> lines;
  world.appendDebugLines(lines);
  size_t boxLines = 0, ballLines = 0;
  for (const DebugLine& l : lines) {
    // The box spans x = -1 to 1 and the ball 9 to 11, so x = 5 tells their lines apart without
    // needing a body handle.
    if (l.start.x < 5.0f) {
      ++boxLines;
      // Every box edge has length 2 and runs along one axis.
      EXPECT_NEAR(glm::length(l.end - l.start), 2.0f, 1e-5f);
      // The largest offset from the box centre must be 1 on some axis, which means the line starts
      // on the surface of the box.
      EXPECT_NEAR(std::max({std::fabs(l.start.x), std::fabs(l.start.y - 5), std::fabs(l.start.z)}), 1.0f,
                  1e-5f);
    } else {
      ++ballLines;
      EXPECT_NEAR(glm::length(l.start - Vec3(10, 0, 0)), 1.0f, 1e-5f);
      // Compares with the first line of the list, so the box, created first, must also be drawn
      // first; otherwise a ball line would be compared with itself.
      EXPECT_NE(l.color, lines.front().color);
    }
  }
  EXPECT_EQ(boxLines, 12u);
  EXPECT_GT(ballLines, 12u);

  world.setEnabled(staticBox, false);
  world.setEnabled(dynamicBall, false);
  // The list isn't cleared between the calls, so an unchanged size means that nothing was added.
  const size_t before = lines.size();
  world.appendDebugLines(lines);
  EXPECT_EQ(lines.size(), before) << "disabled colliders are not drawn; lines are appended";
}

TEST(PhysicsWorld, SameInputsGiveBitIdenticalRuns) {
  auto run = [] {
    PhysicsScene scene;
    std::vector<BodyId> crowd;
    for (int i = 0; i < 24; ++i) {
      const int row = i / 6;
      // Neighbours stand 0.7 apart with a diameter of 0.6, so a gap of 0.1 is soon closed and the
      // runs include many contacts, where a change in solving order would show.
      crowd.push_back(scene.character(Vec3(float(i % 6) * 0.7f, 0.0f, float(row) * 0.7f)));
    }
    const BodyId zone = scene.staticBox(Vec3(2, 1, 1), Vec3(1, 2, 1), 0, true);
    // Removing and re-adding reuses slots, so handle order differs from creation order.
    scene.world.removeBody(crowd[3]);
    crowd[3] = scene.character(Vec3(-2.0f, 0.0f, 0.0f));
    std::vector<float> trace;
    for (int s = 0; s < 150; ++s) {
      for (size_t i = 0; i < crowd.size(); ++i) {
        // Each character heads in its own direction and turns 0.07 radians per step, about 10.5
        // radians over the run, so they keep pushing in changing directions.
        const float a = float(i) * 1.3f + float(s) * 0.07f;
        scene.world.setVelocity(
            crowd[i], Vec3(2.0f * std::cos(a), scene.world.velocity(crowd[i]).y, 2.0f * std::sin(a)));
      }
      scene.world.step(kStep);
      // The trace holds two counts per step and three coordinates per character at the end: 150 *
      // 2 + 24 * 3 = 372 floats. Events and queries are thus compared as well as motion.
      trace.push_back(float(scene.world.triggerEnters().size()));
      trace.push_back(float(scene.world.overlapSphere(Vec3(1, 1, 1), 1.5f, kAllLayers).size()));
    }
    for (BodyId id : crowd) {
      const Vec3 p = scene.world.position(id);
      trace.insert(trace.end(), {p.x, p.y, p.z});
    }
    (void)zone;
    return trace;
  };
  const std::vector<float> first = run();
  const std::vector<float> second = run();
  // Must be an assert: memcmp reads the first run's length from both buffers, so a shorter second
  // one would be read past its end.
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes because float equality would accept 0 and -0 as the same and would reject two
  // equal NaNs.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}
