// What the browser build adds around the game: a GL ES 3.0 (WebGL 2) window the size of the page,
// touch mode when the browser reports a touch screen, a console line at the first frame and at each
// scene change, and `kbWebTapPoint` for the page's tests (where a tap on a UI object lands).
#include <emscripten.h>

#include <string>

#include "platform/app/Runner.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace {

kb::World* g_world = nullptr;
int g_frames = 0;

const bool kWebDefaults = [] {
  kb::WindowSettings& w = kb::RenderSystem::windowSettings();
  w.gles = true;
  w.resizable = true;
  // The canvas fills the page; SDL follows its CSS size from then on.
  w.width = EM_ASM_INT({ return Math.max(320, Math.round(window.innerWidth || 1280)); });
  w.height = EM_ASM_INT({ return Math.max(180, Math.round(window.innerHeight || 720)); });
  kb::RunHooks::onWorldCreated().push_back([](kb::World& world, const kb::RunOptions&) {
    g_world = &world;
    // After the input system's reset, which clears an override set earlier.
    if (EM_ASM_INT({ return (navigator.maxTouchPoints > 0 || "ontouchstart" in window) ? 1 : 0; })) {
      kb::Input::instance().setTouchScreenOverride(true);
      kb::logInfo("WEB: touch screen reported by the browser: touch mode");
    }
    return true;
  });
  kb::RunHooks::onFrameEnd().push_back([](kb::World& world) {
    static std::string scene;
    if (++g_frames == 1) {
      EM_ASM({ console.log("WEB: first frame at " + Math.round(performance.now()) + " ms"); });
    }
    if (world.sceneName() != scene) {
      scene = world.sceneName();
      EM_ASM({ console.log("WEB: scene " + UTF8ToString($0) + " at frame " + $1); }, scene.c_str(), g_frames);
    }
    return true;
  });
  kb::RunHooks::onRunEnd().push_back([](kb::World&) { g_world = nullptr; });
  return true;
}();

bool isUnder(const kb::SceneObject* o, const kb::SceneObject* ancestor) {
  for (const kb::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (&t->object() == ancestor) return true;
  return false;
}

}  // namespace

extern "C" {

/// Frames run so far.
EMSCRIPTEN_KEEPALIVE int kbWebFrames() { return g_frames; }

/// Where a tap on the UI object at `path` ("Menu/Title/Buttons/Play", or a bare name) lands, as
/// "x y width height": its centre and the window's size, in window points. Empty when the object
/// is missing, hidden, not laid out, or covered at its centre by another graphic.
EMSCRIPTEN_KEEPALIVE const char* kbWebTapPoint(const char* path) {
  static std::string out;
  out.clear();
  if (!g_world || !path) return out.c_str();
  const std::string p(path);
  const auto slash = p.find('/');
  kb::SceneObject* o = g_world->findObject(p.substr(0, slash));
  if (o && slash != std::string::npos) o = o->findChild(p.substr(slash + 1));
  const auto* rect = o ? o->getComponent<kb::UiRect>() : nullptr;
  if (!o || !o->activeInHierarchy() || !rect || rect->screenRect().empty()) return out.c_str();
  auto& ui = g_world->requireSystem<kb::UiSystem>();
  const kb::Vec2 at = rect->screenRect().center();
  kb::UiGraphic* hit = ui.hitTest(at);
  if (!hit || !isUnder(&hit->object(), o)) return out.c_str();
  const kb::Vec2 screen = ui.screenSize();
  out = std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(screen.x) + " " +
        std::to_string(screen.y);
  return out.c_str();
}
}
