/*
 * Gathers the registered render components into one draw list per frame and passes it, with a view
 * and an environment, to a renderer that is either GL or null. Components register through add and
 * remove; collect then rebuilds the static batch if it is marked dirty, resolves the moving
 * renderers to cached mesh and texture handles, and appends shadows and particles. Handles belong
 * to the renderer that made them, so an epoch counter marks them stale when the null renderer is
 * replaced by an offscreen GL one for a screenshot. Particles move only in animate, so drawing a
 * frame does not advance them.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleEmitter.h"

namespace kb {

namespace {

// Rounds to thousandths for use in a cache key: 1.0004 and 1.0 both give 1000. NaN and infinity
// give 0, since lround has no defined result for them.
int quantize(float v) { return std::isfinite(v) ? int(std::lround(v * 1000.0f)) : 0; }

}  // namespace

// One mutable object for the whole process. The constructor works on a copy, so changing it later
// does not alter a window that is already open.
WindowSettings& RenderSystem::windowSettings() {
  static WindowSettings s;
  return s;
}

namespace {

/// The render scale to use: the one asked for, else 1 unless fill is scarce and the window is big.
float chooseRenderScale(const WindowSettings& s, const GlRenderer& gl, const Window& window) {
  if (s.renderScale > 0.0f) return s.renderScale;
  if (!window.gles() && !gl.softwareRasteriser()) return 1.0f;
  const Vec2 px = window.drawableSize();
  const float pixels = px.x * px.y;
  // The scale applies to both sides, hence the square root: a window with four times the pixel
  // limit gets 0.5.
  return pixels > WindowSettings::kAutoScalePixels ? std::sqrt(WindowSettings::kAutoScalePixels / pixels)
                                                   : 1.0f;
}

}  // namespace

RenderSystem::RenderSystem(World& world) {
  if (!world.config().headless) {
    WindowSettings settings = windowSettings();
    std::unique_ptr<GlRenderer> gl;
    m_window = Window::create(settings);
    if (m_window) gl = GlRenderer::create(*m_window);
    // Only a negative sample count leaves the choice open; an explicit count is kept even on a
    // software rasteriser.
    if (gl && settings.msaaSamples < 0 && gl->softwareRasteriser()) {
      // The driver is known only once a context exists: open the window again, without multisampling.
      logInfo("RENDER: software rasteriser, window opened again without multisampling");
      gl.reset();
      m_window.reset();
      settings.msaaSamples = 0;
      m_window = Window::create(settings);
      if (m_window) gl = GlRenderer::create(*m_window);
    }
    if (gl) {
      gl->setRenderScale(chooseRenderScale(settings, *gl, *m_window));
      if (gl->renderScale() < 1.0f)
        logInfo("RENDER: 3D view drawn at {:.0f}% of the window's size", gl->renderScale() * 100.0f);
    }
    m_renderer = std::move(gl);
    // A window without a GL renderer is dropped, so a set m_window means there is something to
    // draw into it.
    if (!m_renderer) m_window.reset();
    if (!m_window) logError("RENDER: no window, running without drawing");
  }
  // From here on m_renderer is never null, which is why the other methods use it unchecked.
  if (!m_renderer) m_renderer = std::make_unique<NullRenderer>();
}

RenderSystem::~RenderSystem() {
  // The renderer goes first: its GL objects need the window's context.
  m_renderer.reset();
  m_window.reset();
}

// [SECTION] Registration

void RenderSystem::add(MeshRenderer& r) {
  if (r.isStatic) {
    m_static.add(r);
    m_staticDirty = true;
  } else {
    m_dynamic.add(r);
  }
}

// Tries both lists instead of reading isStatic, which may have changed since add chose one.
void RenderSystem::remove(MeshRenderer& r) {
  if (m_static.remove(r)) m_staticDirty = true;
  m_dynamic.remove(r);
}

void RenderSystem::add(BlobShadow& s) { m_shadows.add(s); }
void RenderSystem::remove(BlobShadow& s) { m_shadows.remove(s); }
void RenderSystem::add(ParticleEmitter& e) { m_emitters.add(e); }
void RenderSystem::remove(ParticleEmitter& e) { m_emitters.remove(e); }
void RenderSystem::add(Camera& c) { m_cameras.add(c); }
void RenderSystem::remove(Camera& c) { m_cameras.remove(c); }
void RenderSystem::add(Light& l) { m_lights.add(l); }
void RenderSystem::remove(Light& l) { m_lights.remove(l); }

// [SECTION] Frame phases

void RenderSystem::poll(World&) {
  if (m_window) m_window->pollEvents();
}

void RenderSystem::animate(World&, float dt) {
  m_emitters.compact();
  for (const Ref<ParticleEmitter>& e : m_emitters)
    if (ParticleEmitter* p = e.get()) p->advance(dt);
}

// The first live camera tagged MainCamera wins, else the first live one; null when there is none.
// Removal moves the last entry into the gap, so with untagged A, B, C, removing A makes C the main
// camera, not B.
Camera* RenderSystem::mainCamera() const {
  Camera* first = nullptr;
  for (const Ref<Camera>& ref : m_cameras) {
    Camera* c = ref.get();
    if (!c) continue;
    if (c->object().compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

// Brings the component's cached handles up to date. Unchanged fields cost a few comparisons; a
// change goes to the shared caches, and only a miss there builds a mesh or loads a file.
void RenderSystem::resolve(MeshRenderer& r) {
  MeshRenderer::Cache& c = r.cache();
  const bool fresh = c.epoch == m_epoch;
  if (!fresh || c.kind != r.mesh || c.size != r.size || c.bevel != r.bevel) {
    // Bevel counts only for rounded boxes, so plain shapes that differ in bevel alone share one
    // mesh.
    auto key = std::make_tuple(int(r.mesh), quantize(r.size.x), quantize(r.size.y), quantize(r.size.z),
                               r.mesh == MeshKind::RoundedBox ? quantize(r.bevel) : 0);
    auto it = m_meshCache.find(key);
    if (it == m_meshCache.end()) {
      Vec3 s = glm::abs(r.size);
      Mesh mesh;
      switch (r.mesh) {
        case MeshKind::Box:
          mesh = Mesh::box(s);
          break;
        case MeshKind::RoundedBox:
          mesh = Mesh::roundedBox(s, r.bevel, 2);
          break;
        case MeshKind::Capsule:
          // Round shapes take the larger of x and z as diameter: size (1, 2, 0.5) gives radius 0.5
          // and height 2.
          mesh = Mesh::capsule(std::max(s.x, s.z) * 0.5f, s.y, 14, 4);
          break;
        case MeshKind::Cylinder:
          mesh = Mesh::cylinder(std::max(s.x, s.z) * 0.5f, s.y, 16);
          break;
        case MeshKind::Sphere:
          mesh = Mesh::sphere(std::max({s.x, s.y, s.z}) * 0.5f, 16, 12);
          break;
        case MeshKind::Plane:
          mesh = Mesh::plane(Vec2(s.x, s.z), 1);
          break;
        case MeshKind::Quad:
          mesh = Mesh::quad();
          break;
      }
      it = m_meshCache.emplace(key, m_renderer->createMesh(mesh)).first;
    }
    c.mesh = it->second;
    c.kind = r.mesh;
    c.size = r.size;
    c.bevel = r.bevel;
  }
  if (!fresh || c.texturePath != r.texture.path) {
    c.texturePath = r.texture.path;
    c.texture = {};
    if (!r.texture.empty()) {
      auto it = m_textureCache.find(r.texture.path);
      if (it == m_textureCache.end()) {
        // Textures live in the world's content folder (which tests and tools may move).
        const std::filesystem::path file = Content::of(r.world()).root() / r.texture.path;
        Image img = Image::loadFile(file.string());
        // A failed load is cached as an absent handle too, so a bad path is not read and logged
        // again every frame.
        TextureHandle t = img.empty() ? TextureHandle{} : m_renderer->createTexture(img);
        it = m_textureCache.emplace(r.texture.path, t).first;
      }
      c.texture = it->second;
    }
  }
  c.epoch = m_epoch;
}

// Replaces the whole batch from the current fields and matrices of the static renderers. With no
// parts the handle stays absent and collect skips it.
void RenderSystem::rebuildStatic() {
  m_static.compact();
  m_renderer->destroyStaticBatch(m_staticBatch);
  m_parts.clear();
  for (const Ref<MeshRenderer>& ref : m_static) {
    MeshRenderer* r = ref.get();
    if (!r) continue;
    resolve(*r);
    m_parts.push_back(StaticPart{r->cache().mesh, r->material(), r->shapeToWorld()});
  }
  m_staticBatch = m_parts.empty() ? StaticBatchHandle{} : m_renderer->createStaticBatch(m_parts);
  m_staticDirty = false;
}

// Rebuilds m_view, m_env and m_list from the live components. The returned list is a member, so
// its contents last only until the next call.
const DrawList& RenderSystem::collect(World& world) {
  m_list.clear();
  Vec2 viewport = m_window ? m_window->drawableSize() : Vec2(windowSettings().width, windowSettings().height);
  // A window may report no area; the fallback keeps a zero size out of the camera's view.
  if (viewport.x < 1 || viewport.y < 1) viewport = Vec2(1280, 720);
  m_env = Environment{};
  m_cameras.compact();
  m_lights.compact();
  if (Camera* cam = mainCamera()) {
    cam->setViewport(viewport);
    m_view = cam->view(viewport);
    cam->applyTo(m_env);
  } else {
    // A scene of interface only (the menu) has nothing for a camera to see; say it where meshes wait.
    if (!m_warnedNoCamera && (!m_dynamic.empty() || !m_static.empty())) {
      logWarning("RENDER: no camera in scene '{}', drawing from a default view", world.sceneName());
      m_warnedNoCamera = true;
    }
    m_view = CameraView{};
    m_view.viewport = viewport;
    m_view.position = Vec3(0, 3, -9);
    m_view.lookAt(Vec3(0, 1, 0));
  }
  // Runs after the camera, so the light wins where both set the same field. compact has dropped
  // dead entries, so front is live.
  if (!m_lights.empty()) m_lights.front()->applyTo(m_env);

  if (m_staticDirty) rebuildStatic();
  if (m_staticBatch) m_list.addStaticBatch(m_staticBatch);
  m_dynamic.compact();
  for (const Ref<MeshRenderer>& ref : m_dynamic) {
    MeshRenderer* r = ref.get();
    // Needs no null check because compact has just run; the emitters below are compacted in
    // animate and do need one.
    resolve(*r);
    if (r->cache().mesh) m_list.addMesh(r->cache().mesh, r->material(), r->shapeToWorld());
  }
  m_shadows.compact();
  for (const Ref<BlobShadow>& ref : m_shadows) {
    BlobShadow* s = ref.get();
    float radius, strength;
    s->current(radius, strength);
    if (strength <= 0) continue;
    Vec3 p = s->transform().position();
    // The shadow lies under the object at groundHeight: an object at (2, 5, 3) with groundHeight 0
    // puts it at (2, 0, 3).
    m_list.addBlobShadow(Vec3(p.x, s->groundHeight, p.z), radius, strength);
  }
  for (const Ref<ParticleEmitter>& ref : m_emitters)
    if (ParticleEmitter* e = ref.get(); e && e->particles()) m_list.addParticles(*e->particles());
  return m_list;
}

void RenderSystem::draw(World& world, bool present) {
  collect(world);
  m_renderer->render(m_view, m_env, m_list);
  drawOverlay();
  ++m_framesDrawn;
  if (!m_shotPath.empty() && world.clock().frameCount() >= m_shotFrame) {
    std::string path = std::move(m_shotPath);
    // A moved-from string has unspecified contents; clearing it makes the request read as taken,
    // so it is tried once.
    m_shotPath.clear();
    if (m_renderer->screenshot(path))
      logInfo("RENDER: screenshot of frame {} written to {}", world.clock().frameCount(), path);
    else
      m_shotFailed = true;
  }
  // Swapping comes last because the back buffer's contents are undefined afterwards, and the
  // screenshot needs them.
  if (present && m_window) m_window->swap();
}

void RenderSystem::drawOverlay() {
  Window* target = m_window ? m_window.get() : m_offscreen.get();
  if (target && m_overlay) m_overlay(*target);
  // Drawn second, so it lands on top of the other overlay.
  if (target && m_toolOverlay) m_toolOverlay(*target);
}

void RenderSystem::render(World& world) {
  const bool shotDue = !m_shotPath.empty() && world.clock().frameCount() >= m_shotFrame;
  if (world.config().headless) {
    // Headless frames are not drawn; only a screenshot's frame is, offscreen.
    if (shotDue) {
      if (ensureGl(m_shotPath)) {
        draw(world, false);
      } else {
        // Drops the request; otherwise each later frame would try to open a context again.
        m_shotPath.clear();
        m_shotFailed = true;
      }
    }
    return;
  }
  // A frame refused by the filter is skipped whole, and a due screenshot waits for the next one
  // drawn.
  if (m_window && (!m_drawFilter || m_drawFilter())) draw(world, true);
}

// [SECTION] Screenshots

bool RenderSystem::ensureGl(const std::string& shotPath) {
  if (!m_renderer->headless()) return true;
  WindowSettings s = windowSettings();
  s.hidden = true;
  s.vsync = false;
  s.fullscreen = false;
  // A driver already chosen in the settings or the environment is respected.
  if (s.videoDriver.empty() && !std::getenv("SDL_VIDEODRIVER")) s.videoDriver = "offscreen";
  auto window = Window::create(s);
  std::unique_ptr<GlRenderer> gl = window ? GlRenderer::create(*window) : nullptr;
  // Screenshots are full size unless a render scale was asked for: they are for looking closely.
  if (gl && windowSettings().renderScale > 0.0f) gl->setRenderScale(windowSettings().renderScale);
  if (!gl) {
    logError("RENDER: no offscreen GL context, screenshot '{}' skipped", shotPath);
    return false;
  }
  // Resources of the null renderer mean nothing to the new one: everything is resolved again.
  m_renderer = std::move(gl);
  m_offscreen = std::move(window);
  // Makes every component's cached handles stale at once, without visiting the components.
  ++m_epoch;
  m_meshCache.clear();
  m_textureCache.clear();
  // Forgotten rather than destroyed: the handle came from the old renderer, and rebuildStatic
  // would otherwise pass it to the new one.
  m_staticBatch = {};
  m_staticDirty = true;
  return true;
}

// Holds one request at a time, so a newer one replaces it. The frame is a minimum: one already
// past is served at the next drawn frame.
void RenderSystem::requestScreenshot(std::string path, std::int64_t frame) {
  if (path.empty()) return;
  m_shotPath = std::move(path);
  m_shotFrame = frame;
}

// Draws and writes at once, without swapping the window or counting a drawn frame.
bool RenderSystem::saveScreenshot(World& world, const std::string& path) {
  m_shotFrame = 0;  // a pending request is taken at the next frame
  if (!ensureGl(path)) return false;
  collect(world);
  m_renderer->render(m_view, m_env, m_list);
  drawOverlay();
  bool ok = m_renderer->screenshot(path);
  if (ok) logInfo("RENDER: screenshot written to {}", path);
  if (!ok) m_shotFailed = true;
  return ok;
}

}  // namespace kb
