#pragma once
// Test fixture: a headless world with a fixed frame time, a seeded random source and a log capture.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kb::test {

class HeadlessWorld : public ::testing::Test {
 protected:
  explicit HeadlessWorld(std::uint64_t seed = 1) : world(std::make_unique<World>(WorldConfig{seed, true})) {}

  World& w() { return *world; }
  /// Runs `frames` frames of 1/60 s.
  void step(int frames = 1) { world->step(frames); }
  /// Runs frames until `seconds` of frame time have passed.
  void simulate(double seconds) { world->simulate(seconds); }
  SceneObject& spawn(std::string name, Transform* parent = nullptr) {
    return world->createObject(std::move(name), parent);
  }
  template <class T>
  T& spawnWith(std::string name, Transform* parent = nullptr) {
    return *spawn(std::move(name), parent).addComponent<T>();
  }

  LogCapture logs;
  std::unique_ptr<World> world;
};

}  // namespace kb::test
