// Animation evaluation cost: N rigs of ~20 parts, each playing the fighter or enemy controller, one
// frame of the AnimationSystem per iteration (advance, transitions, sampling, blending, writing the
// local transforms). Rigs are spread over states and about a third are cross-fading at any time.
//   bench_anim --benchmark_filter=Rigs
// The 1-rig case is the baseline: compare per-rig costs as ratios, not absolute times.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/RigBuilder.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

// Counts heap allocations, to show that evaluating a frame allocates nothing once bound.
std::atomic<std::int64_t> g_allocations{0};

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace kb;

struct Scene {
  std::unique_ptr<World> world;
  std::vector<Animator*> animators;
  AnimationSystem* system = nullptr;
};

Scene makeScene(int rigs) {
  Scene s;
  setLogEcho(false);
  s.world = std::make_unique<World>(WorldConfig{7, true});
  const char* files[] = {"anim/rigs/Fighter_Red.json", "anim/rigs/Enemy_Lv1.json", "anim/rigs/Enemy_Lv2.json",
                         "anim/rigs/Enemy_Boss.json"};
  for (int i = 0; i < rigs; ++i) {
    SceneObject* root = &s.world->createObject("Unit" + std::to_string(i));
    const int row = i / 20;  // 20 rigs a row
    root->transform().setLocalPosition(Vec3(static_cast<float>(i % 20), 0, static_cast<float>(row)));
    SceneObject* rig = buildRig(*s.world, files[i % 4], &root->transform());
    auto* a = rig->getComponent<Animator>();
    const auto& states = a->controllerAsset()->states();
    a->play(states[static_cast<std::size_t>(i) % states.size()].name, static_cast<float>(i % 7) / 7.0f);
    s.animators.push_back(a);
  }
  s.system = s.world->system<AnimationSystem>();
  return s;
}

void BM_Rigs(benchmark::State& state) {
  Scene s = makeScene(static_cast<int>(state.range(0)));
  const float dt = 1.0f / 60.0f;
  s.system->animate(*s.world, dt);  // bind once
  std::int64_t frame = 0;
  const std::int64_t allocationsBefore = g_allocations.load();
  for (auto _ : state) {
    // Keep a steady share of rigs in cross-fades: every frame a few get a trigger or a new speed.
    for (std::size_t i = static_cast<std::size_t>(frame % 6); i < s.animators.size(); i += 6) {
      Animator* a = s.animators[i];
      if (a->hasParameter("Hit1")) a->setTrigger((frame / 6) % 2 ? "Hit1" : "Hit2");
    }
    s.system->animate(*s.world, dt);
    ++frame;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load() - allocationsBefore) /
                                       static_cast<double>(std::max<std::int64_t>(frame, 1));
  state.counters["rigs"] = static_cast<double>(state.range(0));
  state.counters["us_per_rig"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Rigs)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
