// Crowd of character capsules on a ground box: every step each capsule gets its velocity set and runs
// three overlap queries (capsule around itself, sphere and box in front). PhysicsWorld against the same
// work written directly on Bullet, in the same program; compare the two at each N (ratio of medians):
//   build/release/bench/physics/bench_physics --benchmark_repetitions=5 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace {

// Moves the same crowd in three ways and times each: ours uses kb::PhysicsWorld, bareBullet uses
// Bullet directly, and components uses a World with colliders, rigid bodies and a behaviour. All
// three take their start positions, headings and capsule size from the helpers below, but each
// spells out its own query shapes and offsets, so a change to one has to be repeated in the
// others. Each runs kWarmSteps steps untimed and then clears its hit total. The "hits/step"
// counter therefore covers timed steps only and shows whether the three find comparable overlaps.
constexpr float kDt = 0.02f;
constexpr float kRadius = 0.3f;
// Full height including both round ends, which leaves a straight middle part of 1.8 - 2 * 0.3 =
// 1.2 m.
constexpr float kHeight = 1.8f;
// 25 steps of 0.02 s let the crowd settle and mix for half a second before timing.
constexpr int kWarmSteps = 25;

// Dense grid, 1 m apart: neighbours bump into each other and show up in each other's queries.
kb::Vec3 startFeet(int i) {
  // Capsule 45 is in row 2, column 5, so it starts at (-5, 0, -8). 400 capsules fill the 20 x 20
  // square.
  const int side = 20;
  const int row = i / side;
  return kb::Vec3(float(i % side) - side * 0.5f, 0.0f, float(row) - side * 0.5f);
}

// Heading of capsule i at step s: each turns slowly on its own circle.
kb::Vec3 heading(int i, uint64_t s) {
  // Neighbours in index differ by 0.7 rad. At 0.05 rad a step a full turn takes about 126 steps,
  // or 2.5 s; at the 2 m/s used by the callers that is a circle of about 0.8 m radius.
  const float a = float(i) * 0.7f + float(s) * 0.05f;
  return kb::Vec3(std::cos(a), 0.0f, std::sin(a));
}

void ours(benchmark::State& state) {
  kb::setLogEcho(false);
  const int n = int(state.range(0));
  kb::PhysicsWorld world;
  kb::BodyDesc ground;
  ground.shape = kb::ShapeDesc::box(kb::Vec3(0.0f), kb::Vec3(100.0f, 1.0f, 100.0f));
  // The box is 1 m thick, so its top lies at y = 0, where startFeet puts the feet.
  ground.position = kb::Vec3(0.0f, -0.5f, 0.0f);
  (void)world.createBody(ground);
  std::vector<kb::BodyId> crowd;
  for (int i = 0; i < n; ++i)
    crowd.push_back(world.createBody(kb::BodyDesc::character(startFeet(i), kRadius, kHeight)));
  uint64_t step = 0;
  size_t found = 0;
  auto run = [&] {
    for (int i = 0; i < n; ++i) {
      const kb::Vec3 v = world.velocity(crowd[i]);
      // Replaces only the horizontal velocity. Keeping v.y lets gravity and ground contact act
      // from step to step.
      world.setVelocity(crowd[i], heading(i, step) * 2.0f + kb::Vec3(0.0f, v.y, 0.0f));
    }
    world.step(kDt);
    // Advanced before the queries, so they look along the heading of the coming step; bareBullet
    // does the same.
    ++step;
    for (int i = 0; i < n; ++i) {
      const kb::Vec3 p = world.position(crowd[i]);
      const kb::Vec3 f = heading(i, step);
      // The end centres are 0.3 and 1.5 m above the feet and the radius is 0.5 m, so the volume
      // reaches from 0.2 m below the feet to 2.0 m above them and takes in the ground as well as
      // close neighbours.
      found += world
                   .overlapCapsule(p + kb::Vec3(0, kRadius, 0), p + kb::Vec3(0, kHeight - kRadius, 0),
                                   kRadius + 0.2f, kb::kAllLayers)
                   .size();
      found += world.overlapSphere(p + f * 0.8f + kb::Vec3(0, 1, 0), 0.6f, kb::kAllLayers).size();
      found +=
          world.overlapBox(p + f + kb::Vec3(0, 0.9f, 0), kb::Vec3(0.5f, 0.9f, 0.5f), kb::kAllLayers).size();
    }
  };
  for (int i = 0; i < kWarmSteps; ++i) run();
  found = 0;
  for (auto _ : state) run();
  benchmark::DoNotOptimize(found);
  state.counters["hits/step"] = double(found) / double(state.iterations());
}

// ---- The same with Bullet alone ---------------------------------------------------------------------

struct Collect final : btCollisionWorld::ContactResultCallback {
  // Gathers the objects that touch the probe during a contactTest. One object can be added several
  // times, once per contact point; the query lambda in bareBullet removes the repeats.
  std::vector<const btCollisionObject*>* out = nullptr;
  const btCollisionObject* self = nullptr;
  Collect() {
    // Both group and mask are opened fully, to match the kAllLayers queries of the other versions.
    m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // A positive distance means there is still a gap between the shapes, so it is not an overlap.
    if (cp.getDistance() > 0.0f) return 0;
    // The probe may come as either side of the pair, so take whichever object is not the probe.
    const btCollisionObject* other =
        a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
    out->push_back(other);
    return 0;
  }
};

void bareBullet(benchmark::State& state) {
  const int n = int(state.range(0));
  // The world keeps pointers to these four objects. Declaring them first means they are destroyed
  // after it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));

  // Bullet takes half extents, so this is the same 100 x 1 x 100 m ground as in the other
  // versions.
  btBoxShape groundShape(btVector3(50, 0.5f, 50));
  // Zero mass makes the body static.
  btRigidBody groundBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
  groundBody.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&groundBody);

  // Bullet's capsule height leaves out the round ends, hence 1.2 m here rather than 1.8.
  btCapsuleShape capsule(kRadius, kHeight - 2 * kRadius);
  btVector3 inertia;
  capsule.calculateLocalInertia(1.0f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> crowd;
  for (int i = 0; i < n; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &capsule, inertia);
    const kb::Vec3 feet = startFeet(i);
    // A Bullet capsule is centred on its origin, so the body starts 0.9 m above the feet.
    info.m_startWorldTransform =
        btTransform(btQuaternion::getIdentity(), btVector3(feet.x, feet.y + kHeight / 2, feet.z));
    info.m_friction = 0.0f;
    auto body = std::make_unique<btRigidBody>(info);
    // Stops all rotation, so the capsules stay upright; the next line keeps them from going to
    // sleep. The components version sets freezeRotation and noSleep for this.
    body->setAngularFactor(0.0f);
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    crowd.push_back(std::move(body));
  }

  btCapsuleShape queryCapsule(kRadius + 0.2f, kHeight - 2 * kRadius);
  btSphereShape querySphere(0.6f);
  btBoxShape queryBox(btVector3(0.5f, 0.9f, 0.5f));
  // One object reused for every query by swapping its shape and transform. It is never added to
  // the world, so it does not push the crowd.
  btCollisionObject probe;
  std::vector<const btCollisionObject*> hits;
  hits.reserve(64);
  Collect collect;
  collect.out = &hits;
  collect.self = &probe;
  uint64_t step = 0;
  size_t found = 0;
  auto query = [&](btCollisionShape& shape, const btVector3& at) {
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    hits.clear();
    world.contactTest(&probe, collect);
    // Sorting puts repeats side by side so that unique can drop them: hits A, B, A count as 2.
    std::sort(hits.begin(), hits.end());
    found += size_t(std::unique(hits.begin(), hits.end()) - hits.begin());
  };
  auto run = [&] {
    for (int i = 0; i < n; ++i) {
      const kb::Vec3 h = heading(i, step) * 2.0f;
      crowd[i]->setLinearVelocity(btVector3(h.x, crowd[i]->getLinearVelocity().y(), h.z));
    }
    // With zero substeps Bullet advances by exactly kDt in a single step, rather than dividing the
    // time into its default fixed steps.
    world.stepSimulation(kDt, 0);
    ++step;
    for (int i = 0; i < n; ++i) {
      const btVector3 c = crowd[i]->getWorldTransform().getOrigin();
      const kb::Vec3 f = heading(i, step);
      const btVector3 fw(f.x, 0, f.z);
      query(queryCapsule, c);
      // The origin is at mid-height, so 1 - 0.9 = 0.1 m is added to put the sphere 1 m above the
      // feet, as in ours. The capsule and box queries are centred at 0.9 m and need no correction.
      query(querySphere, c + fw * 0.8f + btVector3(0, 1 - kHeight / 2, 0));
      query(queryBox, c + fw);
    }
  };
  for (int i = 0; i < kWarmSteps; ++i) run();
  found = 0;
  for (auto _ : state) run();
  benchmark::DoNotOptimize(found);
  state.counters["hits/step"] = double(found) / double(state.iterations());
  // The crowd and ground body were declared after the world and so are destroyed before it; taking
  // them out first leaves it no dangling pointers.
  for (auto& b : crowd) world.removeRigidBody(b.get());
  world.removeRigidBody(&groundBody);
}

}  // namespace

// ---- The same through the components, in whole frames of 0.02 s (one physics step each) --------------

namespace kb::bench {

/// Sets its velocity each physics step and runs the three queries, as gameplay would.
class CrowdWalker : public kb::Behaviour {
  KB_COMPONENT(CrowdWalker, kb::Behaviour)
 public:
  int index = 0;
  // Hit total shared by all walkers and owned by components(). It must be set before the first
  // physics step, as it is used without a null check.
  size_t* found = nullptr;
  void onPhysicsStep() override {
    kb::RigidBody* rb = getComponent<kb::RigidBody>();
    // Taken from the world clock, so all walkers agree on the step without keeping a count of
    // their own.
    const uint64_t s = uint64_t(world().clock().physicsStepCount());
    rb->setVelocity(heading(index, s) * 2.0f + kb::Vec3(0.0f, rb->velocity().y, 0.0f));
    const kb::Vec3 p = transform().position();
    const kb::Vec3 f = heading(index, s);
    *found += kb::Physics::overlapCapsule(p + kb::Vec3(0, kRadius, 0), p + kb::Vec3(0, kHeight - kRadius, 0),
                                          kRadius + 0.2f, kb::kAllLayers)
                  .size();
    *found += kb::Physics::overlapSphere(p + f * 0.8f + kb::Vec3(0, 1, 0), 0.6f, kb::kAllLayers).size();
    *found += kb::Physics::overlapBox(p + f + kb::Vec3(0, 0.9f, 0), kb::Vec3(0.5f, 0.9f, 0.5f),
                                      kb::identityQuat(), kb::kAllLayers)
                  .size();
  }
};
KB_DEFINE_COMPONENT(CrowdWalker, "bench.CrowdWalker")
void CrowdWalker::describe(kb::TypeBuilder<CrowdWalker>&) {}

}  // namespace kb::bench

namespace {

void components(benchmark::State& state) {
  kb::setLogEcho(false);
  const int n = int(state.range(0));
  kb::World world;
  kb::SceneObject& ground = world.createObject("Ground");
  ground.transform().setPosition(kb::Vec3(0.0f, -0.5f, 0.0f));
  ground.addComponent<kb::BoxCollider>()->size = kb::Vec3(100.0f, 1.0f, 100.0f);
  size_t found = 0;
  for (int i = 0; i < n; ++i) {
    kb::SceneObject& o = world.createObject("Walker");
    o.transform().setPosition(startFeet(i));
    auto* rb = o.addComponent<kb::RigidBody>();
    rb->freezeRotation = true;
    rb->noSleep = true;
    auto* c = o.addComponent<kb::CapsuleCollider>();
    c->radius = kRadius;
    c->height = kHeight;
    // Raises the capsule by half its height, which puts the object's own position at the feet, as
    // the query offsets in CrowdWalker expect.
    c->centre = kb::Vec3(0.0f, kHeight * 0.5f, 0.0f);
    auto* w = o.addComponent<kb::bench::CrowdWalker>();
    w->index = i;
    w->found = &found;
  }
  world.step(kWarmSteps, kDt);
  found = 0;
  for (auto _ : state) world.step(1, kDt);
  state.counters["hits/step"] = double(found) / double(state.iterations());
}

}  // namespace

// The three registrations use the same crowd sizes, so results can be compared at each N.
BENCHMARK(components)
    ->Name("Components/crowd")
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ours)
    ->Name("PhysicsWorld/crowd")
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bareBullet)
    ->Name("BareBullet/crowd")
    ->Arg(10)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
