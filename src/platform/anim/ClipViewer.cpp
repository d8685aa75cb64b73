/*
 * Shows an animation clip on a rig, either live in a window or as a PNG contact sheet. Both ways
 * go through rigPlaying, which loads the clip, builds the rig and gives its animator a controller
 * with one state named "Clip". The window form then adds camera, light and floor and runs world
 * frames until quit is requested. The sheet form sets the animator to eight moments of the clip,
 * reads the RigPart transforms after each and has Sheet rasterise them as boxes. Within a panel
 * the order matters: clear it, draw the floor line, then the boxes.
 */
#include "platform/anim/ClipViewer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigPart.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace kb {

namespace {

// Panel size in pixels and panels per row. With the two rows runClipViewer draws, the sheet is
// 1760 by 560 pixels.
constexpr int kPanelW = 220, kPanelH = 280, kColumns = 8;
constexpr float kPanelMetres = 2.6f;  // width of street one panel shows for a rig of scale 1

// Turns a bare name into a content path: "Walk" with the folder "anim/clips/" gives
// "anim/clips/Walk.json". More than five characters are needed to count as a path, so ".json"
// alone is still treated as a name.
std::string resolve(const std::string& nameOrPath, const char* folder) {
  if (nameOrPath.size() > 5 && nameOrPath.compare(nameOrPath.size() - 5, 5, ".json") == 0) return nameOrPath;
  return std::string(folder) + nameOrPath + ".json";
}

// A z-buffered flat-shaded rasteriser of boxes, enough to judge poses.
class Sheet {
 public:
  // Depths start at zero here. clearPanel is what sets them to far away, so a panel has to be
  // cleared before box draws into it.
  Sheet(int w, int h, float pixelsPerMetre)
      : m_ppm(pixelsPerMetre),
        m_w(w),
        m_h(h),
        m_rgb(static_cast<std::size_t>(w * h * 3)),
        m_depth(static_cast<std::size_t>(w * h)) {}

  // Unlike put, the depth write has no bounds check, so the panel must lie wholly inside the
  // sheet.
  void clearPanel(int px, int py, Color top, Color bottom) {
    for (int y = py; y < py + kPanelH; ++y) {
      const Color c = lerp(top, bottom, static_cast<float>(y - py) / kPanelH);
      for (int x = px; x < px + kPanelW; ++x) {
        put(x, y, c);
        m_depth[static_cast<std::size_t>(y) * std::size_t(m_w) + std::size_t(x)] = 1e9f;
      }
    }
    // The frame is one pixel wide and tri stays one pixel inside the panel, so boxes do not paint
    // over it.
    for (int x = px; x < px + kPanelW; ++x) {
      put(x, py, Color(0.1f, 0.1f, 0.12f));
      put(x, py + kPanelH - 1, Color(0.1f, 0.1f, 0.12f));
    }
    for (int y = py; y < py + kPanelH; ++y) {
      put(px, y, Color(0.1f, 0.1f, 0.12f));
      put(px + kPanelW - 1, y, Color(0.1f, 0.1f, 0.12f));
    }
  }

  /// Draws the world-space box `m` (unit cube scaled and placed) seen through `view` into a panel.
  void box(const Mat4& m, const Mat4& view, Color color, int px, int py) {
    // Corner numbers are three bits, x in bit 0, y in bit 1 and z in bit 2: corner 5 is (+0.5,
    // -0.5, +0.5). A face lists its corners going round the edge, so it can be cut into two
    // triangles along the diagonal from its first to its third corner.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    Vec3 world[8], screen[8];
    for (int i = 0; i < 8; ++i) {
      const Vec4 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f);
      world[i] = Vec3(m * local);
      const Vec3 v = Vec3(view * Vec4(world[i], 1.0f));
      // Orthographic: x is centred in the panel and y = 0 lands 22 pixels above its bottom, where
      // floorLine draws. At scale 1 a metre is 220 / 2.6 = 84.6 pixels, so a point 1 m up is at
      // about py + 173. The view looks down -z, so -v.z grows with distance.
      screen[i] = Vec3(px + kPanelW * 0.5f + v.x * m_ppm, py + kPanelH - 22.0f - v.y * m_ppm, -v.z);
    }
    const Vec3 light = glm::normalize(Vec3(0.4f, 0.9f, 0.5f));
    for (const auto& f : faces) {
      Vec3 n = glm::cross(world[f[1]] - world[f[0]], world[f[3]] - world[f[0]]);
      // A box with a zero extent has faces without area; they have no normal to normalise and
      // nothing to show.
      if (glm::length(n) < 1e-9f) continue;
      n = glm::normalize(n);
      const float shade = 0.45f + 0.55f * std::max(0.0f, glm::dot(n, light));
      const Color c(color.r * shade, color.g * shade, color.b * shade);
      tri(screen[f[0]], screen[f[1]], screen[f[2]], c, px, py);
      tri(screen[f[0]], screen[f[2]], screen[f[3]], c, px, py);
    }
  }

  void floorLine(int px, int py) {
    for (int x = px + 1; x < px + kPanelW - 1; ++x) put(x, py + kPanelH - 22, Color(0.3f, 0.3f, 0.32f));
  }

  // Through Image, whose writer checks every step (a full disk is a failure, not a cut PNG).
  bool save(const std::string& path) const {
    Image img;
    img.width = m_w;
    img.height = m_h;
    img.pixels.resize(std::size_t(m_w) * std::size_t(m_h) * 4);
    for (std::size_t i = 0, n = std::size_t(m_w) * std::size_t(m_h); i < n; ++i) {
      std::copy_n(&m_rgb[i * 3], 3, &img.pixels[i * 4]);
      img.pixels[i * 4 + 3] = 255;
    }
    return img.writePng(path);
  }

 private:
  // Pixels outside the sheet are dropped. Colours are clamped before the cast because converting
  // an out-of-range float to unsigned char is undefined; 0.86 becomes 219.
  void put(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    auto* p = &m_rgb[(static_cast<std::size_t>(y) * std::size_t(m_w) + std::size_t(x)) * 3];
    p[0] = static_cast<unsigned char>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f);
    p[1] = static_cast<unsigned char>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f);
    p[2] = static_cast<unsigned char>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f);
  }

  void tri(Vec3 a, Vec3 b, Vec3 c, Color col, int px, int py) {
    // The triangle's bounding box is cut to the panel's inside, which keeps a limb from spilling
    // into the next panel and keeps the depth index below in range.
    const int x0 = std::max(px + 1, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(px + kPanelW - 2, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(py + 1, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(py + kPanelH - 2, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    // Twice the signed area. Dividing the weights by it makes them positive inside the triangle
    // for either winding, so faces turned away are drawn too and the depth test hides them.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-6f) return;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float sx = x + 0.5f, sy = y + 0.5f;
        const float w0 = ((b.x - sx) * (c.y - sy) - (b.y - sy) * (c.x - sx)) / area;
        const float w1 = ((c.x - sx) * (a.y - sy) - (c.y - sy) * (a.x - sx)) / area;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        // Interpolating depth linearly on screen is exact here because the projection has no
        // perspective.
        const float z = w0 * a.z + w1 * b.z + w2 * c.z;
        float& d = m_depth[static_cast<std::size_t>(y) * std::size_t(m_w) + std::size_t(x)];
        if (z >= d) continue;
        d = z;
        put(x, y, col);
      }
  }

  float m_ppm;
  int m_w, m_h;
  std::vector<unsigned char> m_rgb;
  std::vector<float> m_depth;
};

// The rig with an animator whose only state plays the clip (looping, so it can be watched).
Animator* rigPlaying(World& world, const std::string& rigName, const std::string& clipPath,
                     std::shared_ptr<const AnimationClip>& clipOut, bool forceLoop) {
  // The clip comes first, so one that cannot be loaded leaves no rig in the world.
  auto clip = world.requireSystem<AnimationSystem>().library().clip(clipPath);
  if (!clip) return nullptr;
  SceneObject* rig = buildRig(world, resolve(rigName, "anim/rigs/"));
  if (!rig) return nullptr;
  auto* animator = rig->getComponent<Animator>();
  // buildRig adds an Animator when the rig file names a controller; otherwise one is added here.
  // Either way it is given the one-state controller below.
  if (!animator) animator = rig->addComponent<Animator>();
  auto controller = std::make_shared<AnimatorController>();
  controller->setSource(clipPath);
  StateDef s;
  s.name = "Clip";
  s.clipPath = clipPath;
  s.clip = clip;
  s.loop = forceLoop || clip->loop();
  controller->addState(std::move(s));
  animator->setController(controller);
  animator->rebind();
  // Set on success alone: a caller that got an animator also has the clip.
  clipOut = clip;
  return animator;
}

// A window showing the rig playing the clip in a loop, until the window is closed.
bool runWindowedViewer(const std::string& rigName, const std::string& clipPath) {
  World world(WorldConfig{1, false});
  auto& render = world.requireSystem<RenderSystem>();
  if (!render.window()) {
    logError("ANIM: the clip viewer needs a window (no display?); use --screenshot FILE for a contact sheet");
    return false;
  }
  std::shared_ptr<const AnimationClip> clip;
  Animator* animator = rigPlaying(world, rigName, clipPath, clip, true);
  if (!animator) return false;
  animator->object().transform().setRotation(eulerDegrees({0, -90, 0}));  // side view, facing screen-right
  SceneObject& cam = world.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 1.3f, -4.2f});
  cam.transform().lookAt({0, 0.9f, 0});
  cam.addComponent<Camera>();
  SceneObject& sun = world.createObject("Sun");
  sun.transform().lookAlong({0.45f, -0.8f, 0.4f});
  sun.addComponent<Light>();
  SceneObject& floor = world.createObject("Floor");
  // Lowered by half its 0.1 m thickness, so the floor's top is at y = 0.
  floor.transform().setPosition({0, -0.05f, 0});
  auto* mesh = floor.addComponent<MeshRenderer>();
  mesh->setEnabled(false);
  mesh->size = {6, 0.1f, 6};
  mesh->color = Color(0.36f, 0.38f, 0.42f);
  mesh->setEnabled(true);
  logInfo("ANIM: playing '{}' on '{}'; close the window to quit", clipPath, rigName);
  using Clock = std::chrono::steady_clock;
  // Taken after the scene is set up, so the set-up time does not go into the first frame's step.
  auto last = Clock::now();
  while (!render.quitRequested()) {
    auto now = Clock::now();
    world.runFrame(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count());
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  return true;
}

}  // namespace

bool runClipViewer(const std::string& rigName, const std::string& clipName,
                   const std::string& screenshotPath) {
  const std::string clipPath = resolve(clipName, "anim/clips/");
  if (screenshotPath.empty()) return runWindowedViewer(rigName, clipPath);
  World world(WorldConfig{1, true});
  std::shared_ptr<const AnimationClip> clip;
  Animator* animator = rigPlaying(world, rigName, clipPath, clip, false);
  if (!animator) return false;
  SceneObject* rig = &animator->object();

  std::vector<RigPart*> parts = rig->getComponentsInChildren<RigPart>();
  // Dividing by the rig's scale makes rigs of different scale fill a panel alike: scale 2 gives
  // 42.3 pixels per metre instead of 84.6. The lower bound keeps the divisor away from zero.
  const float scale = std::max(rig->transform().localScale().y, 0.1f);
  Sheet sheet(kPanelW * kColumns, kPanelH * 2, kPanelW / (kPanelMetres * scale));
  const Mat4 side = glm::rotate(Mat4(1.0f), -kPi / 2, kUp);  // looking at the right side
  const Mat4 threeQuarter = glm::rotate(Mat4(1.0f), -kPi / 5, kUp) * glm::rotate(Mat4(1.0f), 0.2f, kRight);
  // A looping clip is sampled at 0, 1/8 ... 7/8, since 1 would repeat the first pose; the others
  // at 0, 1/7 ... 1.
  for (int col = 0; col < kColumns; ++col) {
    // Non-looping clips show their last frame in the last column.
    const float u =
        clip->loop() ? static_cast<float>(col) / kColumns : static_cast<float>(col) / (kColumns - 1);
    animator->play("Clip", u);
    // The pose has to be evaluated before the part transforms are read below.
    animator->evaluate(0.0f);
    for (int row = 0; row < 2; ++row) {
      const int px = col * kPanelW, py = row * kPanelH;
      sheet.clearPanel(px, py, Color(0.86f, 0.9f, 0.95f), Color(0.62f, 0.68f, 0.76f));
      sheet.floorLine(px, py);
      const Mat4& view = row == 0 ? side : threeQuarter;
      for (RigPart* p : parts) {
        // Read from right to left: the unit cube takes the part's size, moves by its offset in
        // part space, then follows the part into the world. The shape is not looked at, so
        // capsules and spheres also appear as boxes.
        const Mat4 m = glm::scale(glm::translate(p->transform().localToWorld(), p->offset), p->size);
        sheet.box(m, view, p->color, px, py);
      }
    }
  }
  if (!sheet.save(screenshotPath)) {
    logError("ANIM: [{}] cannot write the contact sheet", screenshotPath);
    return false;
  }
  logInfo("ANIM: contact sheet of '{}' on '{}' written to {}", clipPath, rigName, screenshotPath);
  return true;
}

}  // namespace kb
