#pragma once
// A headless world with a 1920 x 1080 screen and a canvas at the reference resolution, so canvas units
// and window pixels match (y flipped), plus behaviours that record what the UI sends them.

#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "testing/HeadlessWorld.h"

namespace kb::test {

/// Records pointer events as "down 1", "drag 1", "up 1", "click 1", "enter 0", "exit 0".
class PointerLog : public Behaviour, public PointerHandler {
  KB_COMPONENT(PointerLog, Behaviour)
 public:
  std::vector<std::string> events;
  std::vector<PointerEvent> received;
  void onPointerDown(const PointerEvent& e) override { note("down", e); }
  void onPointerUp(const PointerEvent& e) override { note("up", e); }
  void onPointerDrag(const PointerEvent& e) override { note("drag", e); }
  void onPointerEnter(const PointerEvent& e) override { note("enter", e); }
  void onPointerExit(const PointerEvent& e) override { note("exit", e); }
  void onPointerClick(const PointerEvent& e) override { note("click", e); }
  int count(const std::string& what) const;

 private:
  void note(const char* what, const PointerEvent& e) {
    events.push_back(std::string(what) + " " + std::to_string(e.pointerId));
    received.push_back(e);
  }
};

/// Operations for bindings to call.
class BindingTarget : public Behaviour {
  KB_COMPONENT(BindingTarget, Behaviour)
 public:
  int hits = 0, lastHit = 0;
  float volume = -1.0f;
  int volumeCalls = 0;
  std::string said;
  void Hit(int amount) {
    ++hits;
    lastHit = amount;
  }
  void SetVolume(float v) {
    volume = v;
    ++volumeCalls;
  }
  void Say(std::string s) { said = std::move(s); }
};

class UiFixture : public HeadlessWorld {
 protected:
  UiFixture();

  UiSystem& ui() { return *m_ui; }
  Canvas& canvas() { return *m_canvas; }
  /// A child of `parent` (the canvas when nullptr) with a UiRect pinned at `anchor` with `pivot`.
  UiRect& rect(std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size,
               SceneObject* parent = nullptr);
  /// As rect, with a plain-colour image.
  UiImage& image(std::string name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size,
                 SceneObject* parent = nullptr);
  /// A box in window pixels (1920 x 1080, y down) given in canvas units.
  static UiBox toScreen(UiBox canvasBox) {
    return {{canvasBox.min.x, 1080 - canvasBox.max.y}, {canvasBox.max.x, 1080 - canvasBox.min.y}};
  }
  /// Injects and runs one frame.
  void pointer(int id, float x, float y, bool down) {
    ui().injectPointer(id, x, y, down);
    step();
  }

  UiSystem* m_ui = nullptr;
  Canvas* m_canvas = nullptr;
};

}  // namespace kb::test
