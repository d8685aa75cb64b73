#pragma once
// UIJoystick: the on-screen stick. A drag moves the knob (kept within `radius` of the centre) and
// writes the drag's direction into the input manager; released, the knob glides back.

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "player/TouchPointer.h"

class InputManager;

class UIJoystick : public kb::Behaviour {
  KB_COMPONENT(UIJoystick, kb::Behaviour)

 public:
  /// Authored: the knob that follows the finger.
  kb::Ref<kb::SceneObject> handle;
  /// Authored: farthest knob offset from the centre, UI units.
  float radius = 40.0f;
  /// Authored: rate (1/s) at which the released knob glides back.
  float autoReturnSpeed = 8.0f;
  /// The knob is gliding back to the centre.
  bool returnToStartPos = false;
  /// The base's own object, taken on enable.
  kb::Ref<kb::SceneObject> parentRect;
  /// Found on enable; absent when the scene has none.
  kb::Ref<InputManager> inputmanager;

  /// Finds the input manager, starts the glide back, parents the knob to the stick.
  void onEnable() override;
  /// The glide back.
  void onFrame() override;

  // [SECTION] pointer events (the UI toolkit calls these)
  void onPointerDown(const TouchPointerEvent& event);
  void onPointerDrag(const TouchPointerEvent& event);
  void onPointerUp(const TouchPointerEvent& event);

  /// Moves the knob to the pointer when the projection succeeds, clamps it to `radius`, and returns
  /// the knob's (possibly clamped) offset, UI units.
  kb::Vec2 GetJoystickOffset(const TouchPointerEvent& event);
  /// The knob offset over `radius` while inside it; the offset's unit vector otherwise.
  kb::Vec2 Coordinates() const;

  /// The rectangles the stick works on; a FlatJoystickRects centred at (0, 0) until set.
  /// Shared with the caller (the UI layer keeps the real rectangles).
  void setRects(std::shared_ptr<IJoystickRects> rects) { m_rects = std::move(rects); }
  IJoystickRects& rects();

 private:
  void steer(const TouchPointerEvent& event);
  std::shared_ptr<IJoystickRects> m_rects;
};
