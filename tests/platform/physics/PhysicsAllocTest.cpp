// Steady-state queries must not allocate: counts every global allocation while they run.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

// The replacements below pair malloc with free; GCC cannot see that they are the global operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Atomic because the operators below serve every thread of the program, not only the test's.
std::atomic<long> g_allocations{0};
}

// Replacing this operator affects the whole program it is linked into. Counting does not order any
// other memory access, so relaxed is enough.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the counted operator, so an array allocation is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace kb;

TEST(PhysicsAlloc, QueriesAllocateNothingOnceWarm) {
  test::PhysicsScene scene;
  std::vector<BodyId> crowd;
  for (int i = 0; i < 40; ++i) {
    const int row = i / 8;
    crowd.push_back(scene.character(Vec3(float(i % 8), 0.0f, float(row))));
  }
  scene.simulate(0.5f);
  long total = 0;
  auto queries = [&] {
    for (int i = 0; i < 40; ++i) {
      const int row = i / 8;
      const Vec3 p(float(i % 8), 1.0f, float(row));
      total += long(scene.world.overlapSphere(p, 1.2f, kAllLayers).size());
      total += long(scene.world.overlapCapsule(p, p + Vec3(0, 1, 0), 0.8f, kAllLayers).size());
      total += long(scene.world.overlapBox(p, Vec3(1.0f), glm::angleAxis(0.3f, kUp), kAllLayers).size());
      // A hit adds 1. Summing all results lets the final check prove that the queries really found
      // something.
      total += scene.world.raycast(p + Vec3(0, 3, 0), Vec3(0, -1, 0), 10.0f, kAllLayers).has_value();
    }
  };
  // The buffers keep their capacity between calls, so this first round must run before the count
  // is read. The later rounds repeat the same queries and need no more room.
  queries();  // grows the buffers
  const long before = g_allocations.load();
  for (int round = 0; round < 10; ++round) queries();
  EXPECT_EQ(g_allocations.load() - before, 0);
  // Without this, queries that found nothing would pass the allocation check without exercising
  // the result buffers.
  EXPECT_GT(total, 0);
}

// Repeats the check one level up, through colliders and the static Physics calls, where each hit
// must also be turned into its collider.
TEST(PhysicsAlloc, ColliderQueriesAllocateNothingOnceWarm) {
  World world;
  SceneObject& ground = world.createObject("Ground");
  ground.transform().setPosition(Vec3(0, -0.5f, 0));
  ground.addComponent<BoxCollider>()->size = Vec3(40, 1, 40);
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = world.createObject("Walker");
    const int row = i / 5;
    o.transform().setPosition(Vec3(float(i % 5), 0.0f, float(row)));
    o.addComponent<RigidBody>()->freezeRotation = true;
    auto* c = o.addComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    c->centre = Vec3(0, 0.9f, 0);
  }
  // Lets the world create the bodies and the walkers settle before anything is measured.
  world.step(30);
  long total = 0;
  auto queries = [&] {
    for (int i = 0; i < 20; ++i) {
      const int row = i / 5;
      const Vec3 p(float(i % 5), 1.0f, float(row));
      total += long(Physics::overlapSphere(p, 1.2f).size());
      total += long(Physics::overlapCapsule(p, p + Vec3(0, 1, 0), 0.8f).size());
      total += long(Physics::overlapBox(p, Vec3(1.0f), glm::angleAxis(0.3f, kUp)).size());
      total += Physics::raycast(p + Vec3(0, 3, 0), Vec3(0, -1, 0), 10.0f).has_value();
    }
  };
  // Warm-up round, left out of the count for the same reason as above.
  queries();
  const long before = g_allocations.load();
  for (int round = 0; round < 10; ++round) queries();
  EXPECT_EQ(g_allocations.load() - before, 0);
  EXPECT_GT(total, 0);
}
