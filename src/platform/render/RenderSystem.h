#pragma once
// RenderSystem: the renderer's place in the frame loop. Collects the enabled renderers of active objects
// each frame and draws them through the main camera; headless it keeps the same bookkeeping with the
// null renderer and only makes a GL context when a screenshot is asked for.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"
#include "platform/render/DrawList.h"
#include "platform/render/Environment.h"
#include "platform/render/RefList.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace kb {

class BlobShadow;
class Camera;
class MeshRenderer;
class ParticleEmitter;
class Light;

/// Made on first use (`world.requireSystem<RenderSystem>()`, or by the first renderer component).
/// A windowed world opens the window (settings from `windowSettings()`) with a GL renderer; when that
/// fails, or in a headless world, it runs on the null renderer.
///
/// Frame phases: poll (window events, before input), animate (particles, game time), render (draw,
/// screenshot, swap).
class RenderSystem : public WorldSystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  /// Settings for the window the next RenderSystem opens (title, size, vsync, GLES...).
  static WindowSettings& windowSettings();

  void poll(World& world) override;
  void animate(World& world, float dt) override;
  void render(World& world) override;
  /// Before input (100): the window's poll hands it this frame's events.
  int order() const override { return -100; }

  bool headless() const { return !m_window; }
  Renderer& renderer() { return *m_renderer; }
  /// The window, or nullptr when headless. Input registers its event sink here.
  Window* window() { return m_window.get(); }
  /// True once the window was asked to close.
  bool quitRequested() const { return m_window && m_window->quitRequested(); }

  /// Writes a PNG of frame `frame` (World clock frame count, the first frame is 1) once it is drawn;
  /// a frame already past is taken at the next frame. Headless worlds open an offscreen GL context for
  /// it (SDL_VIDEODRIVER=offscreen unless set) and draw only that frame. Logs the path written.
  void requestScreenshot(std::string path, std::int64_t frame);
  /// Draws the world as it is now and writes it at once (e.g. after the last frame of a run).
  [[nodiscard]] bool saveScreenshot(World& world, const std::string& path);
  bool screenshotPending() const { return !m_shotPath.empty(); }
  /// Whether a requested screenshot could not be taken or written (each failure logged an error).
  bool screenshotFailed() const { return m_shotFailed; }

  /// Drawn over the 3D view of every drawn frame, before the screenshot and the swap, with the GL
  /// context of `target` current (the UI's 2D pass). One overlay; an empty function removes it.
  void setOverlay(std::function<void(Window& target)> overlay) { m_overlay = std::move(overlay); }
  /// When set, a windowed frame is drawn only when it returns true (a replay catching up draws a
  /// loading bar now and then instead of every frame); an empty function draws every frame.
  void setDrawFilter(std::function<bool()> filter) { m_drawFilter = std::move(filter); }
  /// A second overlay, drawn after the first: a tool's own lines over the game (a replay's controls).
  void setToolOverlay(std::function<void(Window& target)> overlay) { m_toolOverlay = std::move(overlay); }

  /// The main camera: the enabled camera on an active object tagged "MainCamera", else the first one
  /// enabled; nullptr when there is none (a default view of the origin is drawn, logged once).
  Camera* mainCamera() const;
  /// Fills the draw list, view and environment for this frame without drawing (render does this first).
  const DrawList& collect(World& world);
  const CameraView& lastView() const { return m_view; }
  const Environment& lastEnvironment() const { return m_env; }
  const RenderStats& stats() const { return m_renderer->stats(); }
  /// Frames drawn by a real renderer (not counting headless frames skipped).
  std::int64_t framesDrawn() const { return m_framesDrawn; }

  // Called by the components in onEnable / onDisable.
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void add(BlobShadow& s);
  void remove(BlobShadow& s);
  void add(ParticleEmitter& e);
  void remove(ParticleEmitter& e);
  void add(Camera& c);
  void remove(Camera& c);
  void add(Light& l);
  void remove(Light& l);

 private:
  /// Switches a headless world to an offscreen GL renderer; false (one log line naming `shotPath`) when
  /// no context can be made.
  bool ensureGl(const std::string& shotPath);
  void resolve(MeshRenderer& r);
  void rebuildStatic();
  void draw(World& world, bool present);
  void drawOverlay();

  std::unique_ptr<Window> m_window;      // windowed worlds
  std::unique_ptr<Window> m_offscreen;   // headless worlds that took a screenshot
  std::unique_ptr<Renderer> m_renderer;  // destroyed before the windows: its context must outlive it
  uint32_t m_epoch = 1;                  // changes when the renderer is replaced
  RefList<MeshRenderer> m_dynamic, m_static;
  RefList<BlobShadow> m_shadows;
  RefList<ParticleEmitter> m_emitters;
  RefList<Camera> m_cameras;
  RefList<Light> m_lights;
  bool m_staticDirty = false;
  StaticBatchHandle m_staticBatch;
  std::map<std::tuple<int, int, int, int, int>, MeshHandle> m_meshCache;
  std::map<std::string, TextureHandle> m_textureCache;
  std::vector<StaticPart> m_parts;
  DrawList m_list;
  CameraView m_view;
  Environment m_env;
  std::string m_shotPath;
  bool m_shotFailed = false;
  std::int64_t m_shotFrame = 0;
  std::int64_t m_framesDrawn = 0;
  bool m_warnedNoCamera = false;
  std::function<void(Window&)> m_overlay;
  std::function<void(Window&)> m_toolOverlay;
  std::function<bool()> m_drawFilter;
};

}  // namespace kb
