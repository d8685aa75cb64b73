// Capsule–box contacts (CapsuleBoxAlgorithm): resting heights, a wall that stops a walking character,
// and the pair met in either order (capsule moving on a box, box falling on a capsule).

#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace kb;
using kb::test::kStep;
using kb::test::PhysicsScene;

TEST(CapsuleBoxContact, ALyingCapsuleRestsOnItsSideAtItsRadius) {
  PhysicsScene scene;
  BodyDesc d;
  d.motion = MotionType::Dynamic;
  d.shape = ShapeDesc::capsule(Vec3(0.0f), 0.3f, 2.0f);
  d.position = Vec3(0.0f, 1.0f, 0.0f);
  d.rotation = glm::angleAxis(kPi / 2, Vec3(0, 0, 1));  // axis along x
  const BodyId log = scene.world.createBody(d);
  scene.simulate(3.0f);
  EXPECT_NEAR(scene.world.position(log).y, 0.3f, 0.01f);
  EXPECT_NEAR(glm::length(scene.world.velocity(log)), 0.0f, 0.02f) << "comes to rest";
  const Vec3 axis = scene.world.rotation(log) * Vec3(0, 1, 0);
  EXPECT_LT(std::fabs(axis.y), 0.05f) << "still lying: both caps hold it";
}

TEST(CapsuleBoxContact, AWallStopsAWalkingCharacterAtItsFace) {
  PhysicsScene scene;
  const BodyId wall = scene.staticBox(Vec3(3.0f, 1.5f, 0.0f), Vec3(1.0f, 3.0f, 4.0f));  // face at x = 2.5
  (void)wall;
  const BodyId hero = scene.character(Vec3(0.0f));
  scene.simulate(0.3f);
  for (int i = 0; i < 100; ++i) {  // 2 s at 2 m/s toward the wall
    scene.world.setVelocity(hero, Vec3(2.0f, scene.world.velocity(hero).y, 0.0f));
    scene.world.step(kStep);
  }
  const Vec3 p = scene.world.position(hero);
  EXPECT_NEAR(p.x, 2.5f - 0.3f, 0.02f) << "the capsule's side against the face";
  EXPECT_NEAR(p.y, 0.0f, 0.01f) << "still on the ground, not lifted by the wall";
}

TEST(CapsuleBoxContact, ABoxFallingOnALyingCapsuleRestsOnTop) {
  PhysicsScene scene;
  BodyDesc pipe;
  pipe.shape = ShapeDesc::capsule(Vec3(0.0f), 0.25f, 3.0f);
  pipe.position = Vec3(0.0f, 0.25f, 0.0f);
  pipe.rotation = glm::angleAxis(kPi / 2, Vec3(1, 0, 0));  // static, lying along z
  (void)scene.world.createBody(pipe);
  BodyDesc crate;
  crate.motion = MotionType::Dynamic;
  crate.freezeRotation = true;
  crate.shape = ShapeDesc::box(Vec3(0.0f), Vec3(0.4f));
  crate.position = Vec3(0.0f, 2.0f, 0.0f);
  const BodyId box = scene.world.createBody(crate);
  scene.simulate(2.0f);
  EXPECT_NEAR(scene.world.position(box).y, 0.5f + 0.2f, 0.01f) << "on the pipe's top (y 0.5), not through it";
}
