#pragma once
// Small scene helpers shared by the physics tests.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace kb::test {

inline constexpr float kStep = 0.02f;

/// The game's layer table, loaded from content.
inline PhysicsLayers gameLayers() {
  PhysicsLayers layers;
  EXPECT_TRUE(layers.loadFile(PhysicsLayers::defaultPath()));
  return layers;
}

/// A world with a 40 x 1 x 40 static ground box whose top face is y = 0.
struct PhysicsScene {
  explicit PhysicsScene(const PhysicsLayers& layers = PhysicsLayers()) : world(layers) {
    BodyDesc g;
    g.shape = ShapeDesc::box(Vec3(0.0f), Vec3(40.0f, 1.0f, 40.0f));
    g.position = Vec3(0.0f, -0.5f, 0.0f);
    ground = world.createBody(g);
  }

  /// Standing character: feet at `feet`, radius 0.3, height 1.8.
  BodyId character(Vec3 feet, int layer = 0) {
    return world.createBody(BodyDesc::character(feet, 0.3f, 1.8f, layer));
  }

  BodyId staticBox(Vec3 centre, Vec3 size, int layer = 0, bool trigger = false) {
    BodyDesc d;
    d.shape = ShapeDesc::box(Vec3(0.0f), size);
    d.position = centre;
    d.layer = layer;
    d.isTrigger = trigger;
    return world.createBody(d);
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kStep);
  }
  void simulate(float seconds) { steps(static_cast<int>(seconds / kStep + 0.5f)); }

  PhysicsWorld world;
  BodyId ground;
};

}  // namespace kb::test
