#pragma once
// UIJoystick: the on-screen stick, placed on the stick's base image. A drag moves the knob (kept
// within `radius` of the centre) and writes the drag's direction into the input manager; released,
// the knob glides back. The UI toolkit sends it the pointer events of presses that land on the base.

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"
#include "player/TouchPointer.h"

namespace kb {
class UiRect;
}
class InputManager;

class UIJoystick : public kb::Behaviour, public kb::PointerHandler {
  KB_COMPONENT(UIJoystick, kb::Behaviour)

 public:
  /// Authored: the knob's rectangle, the knob that follows the finger. Absent: nothing is moved, the
  /// direction still follows the pointer.
  kb::Ref<kb::UiRect> handle;
  /// Authored: farthest knob offset from the centre, UI units.
  float radius = 40.0f;
  /// Authored: rate (1/s) at which the released knob glides back.
  float autoReturnSpeed = 8.0f;
  /// The knob is gliding back to the centre.
  bool returnToStartPos = false;
  /// The base's own rectangle, taken on enable; absent when the stick's object has none.
  kb::Ref<kb::UiRect> parentRect;
  /// Found on enable; absent when the scene has none.
  kb::Ref<InputManager> inputmanager;

  /// Finds the input manager, starts the glide back, parents the knob to the stick, takes the base's
  /// rectangle and, unless rectangles were set, works on the base's and the knob's (CanvasJoystickRects).
  void onEnable() override;
  /// The glide back.
  void onFrame() override;

  // [SECTION] pointer events (the UI toolkit calls these in phase 4)
  void onPointerDown(const TouchPointerEvent& event) override;
  void onPointerDrag(const TouchPointerEvent& event) override;
  void onPointerUp(const TouchPointerEvent& event) override;

  /// Moves the knob to the pointer when the projection succeeds, clamps it to `radius`, and returns
  /// the knob's (possibly clamped) offset, UI units.
  kb::Vec2 GetJoystickOffset(const TouchPointerEvent& event);
  /// The knob offset over `radius` while inside it; the offset's unit vector otherwise.
  kb::Vec2 Coordinates() const;

  /// Sets the rectangles the stick works on (shared with the caller), in place of the base's and the
  /// knob's; kept across enables. nullptr goes back to the UI rectangles at the next enable.
  void setRects(std::shared_ptr<IJoystickRects> rects) {
    m_rects = std::move(rects);
    m_rectsFromUi = false;
  }
  /// The rectangles the stick works on: those set, else the UI rectangles taken on enable, else a
  /// FlatJoystickRects centred at (0, 0).
  IJoystickRects& rects();

 private:
  void steer(const TouchPointerEvent& event);
  std::shared_ptr<IJoystickRects> m_rects;
  bool m_rectsFromUi = false;
};
