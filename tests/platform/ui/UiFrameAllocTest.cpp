// Steady frames must not allocate for the searches made every frame: the canvas layout's list of canvases
// and the game's main-camera lookup. Counts every global allocation while they run.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "UiFixture.h"
#include "combat/GameLinks.h"
#include "platform/render/Camera.h"

// The replacements below pair malloc with free; GCC cannot see that they are the global operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kb::test {
namespace {

class FrameAllocations : public UiFixture {};

TEST_F(FrameAllocations, LayoutOfSeveralCanvasesAndTheMainCameraLookupAllocateNothing) {
  // Canvases in sort orders 1, 0 (the fixture's), 0 and -1, one nested; an untagged camera before the
  // tagged one.
  for (int order : {1, 0, -1}) {
    SceneObject& root = spawn("Canvas" + std::to_string(order));
    root.addComponent<Canvas>()->sortOrder = order;
    image("Image", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, &root);
    SceneObject& inner = spawn("Inner", &root.transform());
    inner.addComponent<Canvas>();
  }
  spawn("SideCamera").addComponent<Camera>();
  SceneObject& mainCam = spawn("MainCam");
  mainCam.setTag("MainCamera");
  auto* cam = mainCam.addComponent<Camera>();
  step(3);  // first frames: lists and buffers grow to size
  ui().updateLayout();
  ASSERT_EQ(GameLinks::mainCamera(w()), cam);

  const long before = g_allocations.load();
  for (int i = 0; i < 10; ++i) {
    ui().updateLayout();
    EXPECT_EQ(GameLinks::mainCamera(w()), cam) << "the tagged camera, not the first";
  }
  EXPECT_EQ(g_allocations.load() - before, 0);

  // Without a tagged camera the first active one answers.
  mainCam.setActive(false);
  EXPECT_EQ(GameLinks::mainCamera(w())->object().name(), "SideCamera");
}

}  // namespace
}  // namespace kb::test
