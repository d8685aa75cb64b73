// The render scale: the 3D view drawn smaller and stretched over the window reads back at the window's
// size and shows the same picture as a full-size frame, only softer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "RenderDemoScene.h"
#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

using namespace kb;

namespace {

std::unique_ptr<Window> hiddenWindow(int w, int h) {
  WindowSettings s;
  s.width = w;
  s.height = h;
  s.hidden = true;
  s.vsync = false;
  if (!std::getenv("SDL_VIDEODRIVER")) s.videoDriver = "offscreen";
  return Window::create(s);
}

float difference(Color a, Color b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

}  // namespace

TEST(RenderScale, AHalfSizeViewReadsBackFullSizeAndShowsTheSameStreet) {
  LogCapture logs;
  auto window = hiddenWindow(320, 180);
  if (!window) GTEST_SKIP() << "no GL context on this machine (" << logs.text() << ")";
  auto renderer = GlRenderer::create(*window);
  ASSERT_TRUE(renderer) << logs.text();
  test::RenderDemoScene scene;
  scene.build(*renderer, 320, 180);

  Image full, half;
  renderer->render(scene.camera, scene.environment, scene.list);
  ASSERT_TRUE(renderer->readPixels(full));
  renderer->setRenderScale(0.5f);
  renderer->render(scene.camera, scene.environment, scene.list);
  ASSERT_TRUE(renderer->readPixels(half));
  ASSERT_EQ(half.width, 320);
  ASSERT_EQ(half.height, 180);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();

  // Sky, road and the red crate: the same colours where they are, within the softening of the stretch
  // (the sky's sample touches a roof edge). A flipped, shifted or blank picture is far outside.
  const Vec3 crate = scene.camera.worldToScreen(scene.redBoxCenter);
  const struct {
    const char* name;
    int x, y, w, h;
  } regions[] = {
      {"sky", 140, 2, 40, 6}, {"road", 140, 170, 40, 8}, {"crate", int(crate.x) - 3, int(crate.y) - 3, 6, 6}};
  for (const auto& r : regions)
    EXPECT_LT(difference(full.average(r.x, r.y, r.w, r.h), half.average(r.x, r.y, r.w, r.h)), 0.2f) << r.name;

  // And back to full size: the same pixels as the first frame.
  renderer->setRenderScale(1.0f);
  renderer->render(scene.camera, scene.environment, scene.list);
  Image again;
  ASSERT_TRUE(renderer->readPixels(again));
  EXPECT_EQ(again.pixels, full.pixels);
}

TEST(RenderScale, IsClampedToItsRange) {
  LogCapture logs;
  auto window = hiddenWindow(64, 36);
  if (!window) GTEST_SKIP() << "no GL context on this machine (" << logs.text() << ")";
  auto renderer = GlRenderer::create(*window);
  ASSERT_TRUE(renderer) << logs.text();
  const struct {
    float asked, used;
  } cases[] = {{0.5f, 0.5f},
               {0.1f, GlRenderer::kMinRenderScale},
               {2.0f, 1.0f},
               {std::nanf(""), 1.0f},
               {-1.0f, GlRenderer::kMinRenderScale}};
  for (const auto& c : cases) {
    renderer->setRenderScale(c.asked);
    EXPECT_EQ(renderer->renderScale(), c.used) << c.asked;
  }
}
