// Engine core primitives: frame overhead, routines, named messages, cloning.
#include <benchmark/benchmark.h>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

using namespace kb;

namespace {

// Times basic World operations on a small component, Ticker: whole frames, resuming routines,
// messages sent by name and cloning a tree. Each benchmark builds its own World before the timed
// loop, so that set-up stays out of the figures. Ticker's methods do next to nothing, which leaves
// mainly the engine's own cost to measure.
class Ticker : public Behaviour {
  KB_COMPONENT(Ticker, Behaviour)
 public:
  int frames = 0;
  int pings = 0;
  float value = 0;
  void onFrame() override { ++frames; }
  void onPhysicsStep() override { value += 0.5f; }
  void Ping() { ++pings; }
  // Never finishes, so the number of waiting routines stays the same in every iteration.
  Routine Wait() {
    for (;;) co_await nextFrame();
  }
};

void BM_FrameOverhead1000Behaviours(benchmark::State& state) {
  setLogEcho(false);
  World world;
  for (int i = 0; i < 1000; ++i) world.createObject("T").addComponent<Ticker>();
  world.step(2);
  for (auto _ : state) world.runFrame(World::kHeadlessFrame);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOverhead1000Behaviours);

void BM_Resume10000WaitingRoutines(benchmark::State& state) {
  setLogEcho(false);
  World world;
  std::vector<Ticker*> ts;
  for (int i = 0; i < 100; ++i) ts.push_back(world.createObject("T").addComponent<Ticker>());
  world.step(1);
  // Spreads the routines evenly, 100 to each Ticker: i = 250 goes to ts[50].
  for (int i = 0; i < 10000; ++i) ts[i % 100]->startRoutine(ts[i % 100]->Wait());
  // Resumes the waiters directly instead of calling runFrame, then starts a new clock frame for
  // the next iteration.
  for (auto _ : state) world.routines().resumeFrameWaiters(), world.clock().beginFrame(World::kHeadlessFrame);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resume10000WaitingRoutines);

void BM_100000NamedMessages(benchmark::State& state) {
  setLogEcho(false);
  World world;
  SceneObject& o = world.createObject("T");
  o.addComponent<Ticker>();
  o.addComponent<Ticker>();
  for (auto _ : state)
    for (int i = 0; i < 100000; ++i) o.sendMessage("Ping");
  // Counts messages sent, not the two components on the receiving object.
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_100000NamedMessages)->Unit(benchmark::kMillisecond);

void BM_Clone30ObjectTree(benchmark::State& state) {
  setLogEcho(false);
  World world;
  SceneObject& proto = world.createPrototype("Rig");
  std::vector<Transform*> parents{&proto.transform()};
  for (int i = 1; i < 30; ++i) {
    // i / 3 is always below i, so the parent is already in the list. Parts 1 and 2 hang from the
    // root, 3 to 5 from Part1, and Part29 from Part9, four levels below the root.
    SceneObject& c = world.createObject("Part" + std::to_string(i), parents[i / 3]);
    c.addComponent<Ticker>();
    parents.push_back(&c.transform());
  }
  for (auto _ : state) {
    SceneObject* copy = world.clone(proto, Vec3(0), identityQuat());
    world.destroyNow(*copy);
    world.runFrame(0);  // releases the destroyed copy
  }
}
BENCHMARK(BM_Clone30ObjectTree);

}  // namespace

KB_DEFINE_COMPONENT(Ticker, "BenchTicker")
void Ticker::describe(TypeBuilder<Ticker>& t) {
  t.field("frames", &Ticker::frames).field("value", &Ticker::value).op("Ping", &Ticker::Ping);
}
