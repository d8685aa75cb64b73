#pragma once
// UiSystem: the UI's place in the frame loop. Made on first use by any UI component.
//
// Phase 4 (beforeFrame): lays out every canvas, then turns the frame's pointers (the input module's,
// plus any injected ones) into pointer events on UI behaviours. Phase 8 (render): lays out again and
// builds the frame's draw list. With a RenderSystem in the world, the UI installs itself as its overlay
// and draws with the GL 2D pass (UiGlPass) over the 3D view, before screenshots and the swap; a drawer
// set with setDrawer replaces that.
//
// Draw and hit order: canvases by sortOrder (creation order among equals); inside one, depth first in
// sibling order, so later siblings draw on top and are hit first.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiDrawList.h"

namespace kb {

class Canvas;
class SceneObject;
class UiFontLibrary;
class UiGraphic;
class UiRect;
class UiSpriteAtlas;
class World;

class UiSystem : public WorldSystem {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;

  void beforeFrame(World& world) override;
  void render(World& world) override;

  // [SECTION] Screen
  /// Window size in pixels the UI lays out for. Unset: the render system's window size (points), else
  /// the input module's with a window, else (headless) the window settings' size, which headless
  /// screenshots are drawn at (1280 x 720 by default).
  void setScreenSize(Vec2 pixels) { m_screenSize = pixels; }
  Vec2 screenSize() const;

  // [SECTION] Layout and drawing
  /// Computes every rectangle now (also done in phases 4 and 8).
  void updateLayout();
  /// Lays out and builds the draw list of the current state (what phase 8 draws).
  const UiDrawList& buildDrawList();
  const UiDrawList& drawList() const { return m_drawList; }
  /// Called in phase 8 with the frame's draw list. Unset: nothing is drawn (headless).
  void setDrawer(std::function<void(const UiDrawList&)> drawer) { m_drawer = std::move(drawer); }
  UiSpriteAtlas& sprites();
  UiFontLibrary& fonts();

  // [SECTION] Pointers
  /// Queues a pointer state for the next phase 4: pointer `id` (0 the mouse, 1... fingers) at window
  /// pixels (x, y), held or not. Successive calls are replayed in order, so down, moves and up within
  /// one frame all arrive. A finger that is not held leaves (exit) after its up.
  void injectPointer(int id, float x, float y, bool down);
  /// Reads the input module's pointers each frame. Default: only when the world has an InputSystem.
  void setReadInput(bool on) { m_readInput = on ? 1 : 0; }
  /// The topmost graphic taking pointers at window pixel `screen`, as of the last layout; nullptr when none.
  UiGraphic* hitTest(Vec2 screen) const;
  /// The object pointer events for `hit` go to: it, or its nearest ancestor with a pointer handler.
  static SceneObject* handlerFor(UiGraphic* hit);
  /// True while pointer `id` is over a graphic that takes pointers (as of its last event).
  bool pointerOverUi(int id) const;
  /// True while pointer `id` is held after going down on a graphic that takes pointers.
  bool pointerPressedOnUi(int id) const;

 private:
  struct Element {
    Ref<UiGraphic> graphic;
    UiBox rect;    // canvas units
    UiBox screen;  // window pixels
    int clip = -1;
    float scale = 1.0f;
    const Canvas* canvas = nullptr;
  };
  struct Track {
    int id = 0;
    bool down = false;
    bool fromInput = false;
    bool overUi = false;
    bool pressedOnUi = false;
    Vec2 position{0.0f};
    Vec2 pressPosition{0.0f};
    Ref<SceneObject> pressTarget;
    Ref<SceneObject> hover;
    Ref<SceneObject> pressCamera;
  };
  struct Injected {
    int id;
    Vec2 position;
    bool down;
  };

  void layoutObject(SceneObject& object, const UiBox& parent, int clip, const Canvas& canvas, float scale,
                    float screenHeight, bool isRoot);
  void readInput();
  void process(int id, Vec2 position, bool down, bool fromInput);
  Track& track(int id, Vec2 position, bool fromInput);
  void setHover(Track& t, SceneObject* handler, const PointerEvent& e);
  void deliver(SceneObject* target, void (PointerHandler::*fn)(const PointerEvent&), const PointerEvent& e);
  const Element* elementAt(Vec2 screen) const;

  void installOverlay();

  World& m_world;
  bool m_overlayInstalled = false;
  std::shared_ptr<UiSystem*> m_self;  // the overlay's way to know this system is gone
  Vec2 m_screenSize{0.0f};
  int m_readInput = -1;  // -1: when an InputSystem exists
  std::vector<Element> m_elements;
  std::vector<Canvas*> m_canvases;  // scratch of updateLayout: the outermost canvases, reused
  std::vector<UiBox> m_clips;
  std::vector<UiRect*> m_placed;  // scratch of layoutObject: a layout group's children, reused
  std::vector<Track> m_tracks;
  std::vector<Injected> m_injected;
  UiDrawList m_drawList;
  std::function<void(const UiDrawList&)> m_drawer;
  std::unique_ptr<UiSpriteAtlas> m_sprites;
  std::unique_ptr<UiFontLibrary> m_fonts;
};

}  // namespace kb
