// Counts heap allocations while steady frames are collected and planned: there must be none.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTestScene.h"
#include "testing/HeadlessWorld.h"

// The replacement operator delete frees what the replacement operator new took from malloc; g++ 12
// cannot see the pairing once it inlines both and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Under AddressSanitizer its own allocator owns new and delete; the count runs in the other builds.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace kb;

class SteadyFrame : public test::HeadlessWorld {};

TEST_F(SteadyFrame, CollectingAndPlanningASteadySceneAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "allocation counting needs the replaceable operator new, which AddressSanitizer owns";
#endif
  buildRenderTestScene(w());
  RenderSystem& rs = w().requireSystem<RenderSystem>();
  step(3);
  // Warm up: caches, the static batch and every reused vector reach their size.
  for (int i = 0; i < 3; ++i) {
    rs.collect(w());
    rs.renderer().render(rs.lastView(), rs.lastEnvironment(), rs.collect(w()));
  }
  // The counter sees allocations made inside the engine library too (a fresh draw list grows).
  g_allocations = 0;
  g_counting = true;
  {
    DrawList fresh;
    fresh.addBlobShadow(Vec3(0), 1);
  }
  g_counting = false;
  ASSERT_GT(g_allocations.load(), 0);

  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 10; ++i) {
    const DrawList& list = rs.collect(w());
    rs.renderer().render(rs.lastView(), rs.lastEnvironment(), list);
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GT(rs.stats().meshItems, 5);
}
