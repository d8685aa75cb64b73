// Draws the UiTest scene with the GL 2D pass into an offscreen window, writes the screenshot and checks
// that each element's region holds real content. Skipped (with the reason) where no GL context can be
// made.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/app/SceneCatalog.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiGlPass.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTestScene.h"
#include "platform/ui/UiText.h"

using namespace kb;

namespace {

// Two tests render the UiTest scene and judge the result by its pixels. The first opens its own
// window and GL context, plays pointer input into the UiSystem, draws the resulting list through
// UiGlPass and reads the frame back. The second has RenderSystem save one picture with the UI root
// active and one with it inactive, then compares them. Both look up elements by their UiRect, so
// the layout must be updated for the picture's own size before any rectangle is read.
constexpr int kW = 1280, kH = 720;
// Used both to clear the frame and as the reference in Shot::content, so an untouched pixel has a
// difference of about zero.
constexpr std::uint8_t kBack[3] = {46, 56, 77};

class GlWindow {
 public:
  GlWindow() {
    // SDL reads this variable during SDL_Init, so it has to be set first. A driver already named
    // in the environment is kept.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    // GL attributes only affect windows created after them, so the 3.3 core request comes before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("UiTest", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
      error = SDL_GetError();
      return;
    }
    // Creating the context also makes it current on this thread, which the GL calls in the test
    // rely on.
    context = SDL_GL_CreateContext(window);
    if (!context) error = SDL_GetError();
  }
  // The window and context live until the process ends: closing them unloads the GL driver, whose
  // never-freed allocations then show under LeakSanitizer with no module to suppress them by.
  ~GlWindow() = default;
  // Each failing step leaves the context null, so this one check covers them all and `error` tells
  // which message SDL gave.
  bool ok() const { return context != nullptr; }
  std::string error;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

struct Shot {
  std::vector<std::uint8_t> rgba;  // rows top to bottom
  const std::uint8_t* at(int x, int y) const {
    // Four bytes a pixel: (2, 1) starts at (1 * 1280 + 2) * 4 = 5128. There is no bounds check;
    // content() clamps its box before calling.
    return rgba.data() + (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
  }
  // Fraction of pixels in `box` that differ from the background, and how many distinct colours it has.
  std::pair<float, std::size_t> content(const UiBox& box) const {
    int changed = 0, total = 0;
    std::set<std::uint32_t> colours;
    // The box is cut to the screen and to whole pixels, with the max edge excluded. A box wholly
    // outside leaves total at 0, which is reported as a fraction of 0.
    for (int y = std::max(0, static_cast<int>(box.min.y)); y < std::min(kH, static_cast<int>(box.max.y)); ++y)
      for (int x = std::max(0, static_cast<int>(box.min.x)); x < std::min(kW, static_cast<int>(box.max.x));
           ++x) {
        const std::uint8_t* p = at(x, y);
        const int d = std::abs(p[0] - kBack[0]) + std::abs(p[1] - kBack[1]) + std::abs(p[2] - kBack[2]);
        // The three channel differences are summed: (54, 64, 85) is 8 + 8 + 8 = 24 away and still
        // counts as background, 25 does not.
        changed += d > 24;
        ++total;
        // Keeps the top five bits of each channel, so shades within the same step of 8 count as
        // one colour and slight noise adds few.
        colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      }
    return {total ? static_cast<float>(changed) / static_cast<float>(total) : 0.0f, colours.size()};
  }
};

TEST(UiScreenshot, UiTestSceneDrawsEveryElement) {
  GlWindow gl;
  if (!gl.ok()) GTEST_SKIP() << "no GL context: " << gl.error;
  // Starts before the scene loads, so the check at the end also covers warnings from loading.
  LogCapture logs;
  World world(WorldConfig{1, true});
  ASSERT_TRUE(SceneCatalog::load(world, "UiTest"));
  world.step(2);
  auto* ui = world.system<UiSystem>();
  ASSERT_NE(ui, nullptr);
  // Laying out at the window's size makes one UI unit one pixel, so the rectangles serve for both
  // the pointers and the pixel checks.
  ui->setScreenSize({kW, kH});
  ui->updateLayout();
  auto centre = [&](const char* name) {
    return world.findObject(name)->getComponent<UiRect>()->screenRect().center();
  };

  // A finger holds the stick up and right while another presses PLAY and the mouse drags the slider.
  const Vec2 stick = centre("Stick"), play = centre("PLAY");
  const UiBox slider = world.findObject("Slider")->getComponent<UiRect>()->screenRect();
  ui->injectPointer(1, stick.x, stick.y, true);
  ui->injectPointer(2, play.x, play.y, true);
  ui->injectPointer(0, slider.min.x + 4, slider.center().y, true);
  // The presses get a frame of their own before the moves and the release arrive.
  world.step();
  ui->injectPointer(1, stick.x + 50, stick.y - 40, true);
  ui->injectPointer(2, play.x, play.y, false);
  // 40% along the slider gives "MUSIC 40%". The pointer is also 30 below the centre line, and the
  // drag must still follow it.
  ui->injectPointer(0, slider.min.x + slider.size().x * 0.4f, slider.center().y + 30, true);
  world.step();
  EXPECT_EQ(world.findObject("Status")->getComponent<UiText>()->text, "PLAY pressed");
  EXPECT_EQ(world.findObject("Readout")->getComponent<UiText>()->text, "MUSIC 40%");
  EXPECT_GT(world.findObject("Stick")->getComponent<UiTestStick>()->value.x, 0.5f);

  UiGlPass pass;
  ASSERT_TRUE(pass.ok());
  glClearColor(kBack[0] / 255.0f, kBack[1] / 255.0f, kBack[2] / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const UiDrawList& list = ui->buildDrawList();
  pass.draw(list, {kW, kH});
  EXPECT_LT(pass.lastDrawCalls(), 40) << "runs of one texture batch together";
  Shot shot;
  shot.rgba.resize(static_cast<std::size_t>(kW) * kH * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Read before any buffer swap, so this is the frame just drawn. The loop below then swaps row 0
  // with 719, and so on to 359 with 360.
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
  // GL rows run bottom to top.
  for (int y = 0; y < kH / 2; ++y)
    std::swap_ranges(shot.rgba.begin() + std::ptrdiff_t{y} * kW * 4,
                     shot.rgba.begin() + std::ptrdiff_t{y + 1} * kW * 4,
                     shot.rgba.begin() + std::ptrdiff_t{kH - 1 - y} * kW * 4);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const std::filesystem::path dir = KB_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "UiTest.png").string();
  // Written before the element checks, so the picture is there to look at when one of them fails.
  ASSERT_TRUE(stbi_write_png(file.c_str(), kW, kH, 4, shot.rgba.data(), kW * 4)) << file;
  std::printf("screenshot: %s\n", file.c_str());

  for (const char* name :
       {"Panel", "Title", "Body", "Slider", "PLAY", "SHOP", "Levels", "Stick", "Punch", "Kick", "Jump",
        "Block", "Grab", "Pause", "Diamonds", "HealthBar", "EnemyBar", "Portrait", "Status"}) {
    const auto [filled, colours] = shot.content(world.findObject(name)->getComponent<UiRect>()->screenRect());
    EXPECT_GT(filled, 0.2f) << name << " is drawn";
    // A flat fill over the background gives two colours at most, so a third shows text, an edge or
    // shading.
    EXPECT_GE(colours, 3u) << name << " has more than a flat fill";
  }
  // A box of 280 by 150 is 42000 pixels, so fewer than 420 may differ.
  const auto [emptyFill, emptyColours] = shot.content({{20, 250}, {300, 400}});
  EXPECT_LT(emptyFill, 0.01f) << "nothing is drawn where there is no element";
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

}  // namespace

namespace {

// Returns an empty vector when the file can't be read. Four channels are requested whatever the
// file holds, so callers can index by 4.
std::vector<std::uint8_t> loadPng(const std::string& path, int& w, int& h) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return {};
  std::vector<std::uint8_t> out(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return out;
}

TEST(UiScreenshot, TheRenderSystemDrawsTheUiOverThe3dView) {
  World world(WorldConfig{1, true});
  auto& rs = world.requireSystem<RenderSystem>();
  ASSERT_TRUE(SceneCatalog::load(world, "UiTest"));
  world.step(3);
  const std::filesystem::path dir = KB_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  const std::string with = (dir / "UiTest_over_3d.png").string(),
                    without = (dir / "UiTest_3d_only.png").string();
  // The first save doubles as the probe for a context. Once it has worked, a failure of the second
  // is a real one.
  if (!rs.saveScreenshot(world, with)) GTEST_SKIP() << "no offscreen GL context";
  SceneObject* root = world.findObject("UiTest");
  ASSERT_NE(root, nullptr);
  // The world isn't stepped between the two saves, so the pictures should differ only by the UI.
  root->setActive(false);
  ASSERT_TRUE(rs.saveScreenshot(world, without));
  int w = 0, h = 0, w2 = 0, h2 = 0;
  const auto a = loadPng(with, w, h), b = loadPng(without, w2, h2);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  root->setActive(true);
  auto* ui = world.system<UiSystem>();
  // The picture's size is known only from the file, so the layout is redone for it before the
  // rectangles are read.
  ui->setScreenSize({static_cast<float>(w), static_cast<float>(h)});
  ui->updateLayout();
  for (const char* name : {"Panel", "Stick", "Punch", "Pause", "HealthBar"}) {
    const UiBox box = world.findObject(name)->getComponent<UiRect>()->screenRect();
    int changed = 0, total = 0;
    for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y)
      for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        // The comparison applies to the whole sum, so each pixel adds 0 or 1.
        changed += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
        ++total;
      }
    // With no pixel inside the picture the divisor becomes 1 and the fraction 0, which fails the
    // check instead of dividing by zero.
    EXPECT_GT(static_cast<float>(changed) / static_cast<float>(std::max(total, 1)), 0.2f)
        << name << " is drawn over the view";
  }
}

}  // namespace
