#pragma once
// What the on-screen controls need from the UI toolkit: a pointer event, and the stick's two
// rectangles (its base and its knob). The UI layer drives UIJoystick and UIButton through these.

#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class SceneObject;
}

/// One pointer event, as the UI toolkit delivers it.
struct TouchPointerEvent {
  /// 0 is the mouse; touch fingers are 1, 2, 3...
  int pointerId = 0;
  /// Window pixels, origin top left, y down.
  kb::Vec2 position{0.0f, 0.0f};
  /// The camera of the canvas the press landed on; absent for a canvas drawn straight over the screen.
  kb::Ref<kb::SceneObject> pressCamera;
};

/// The on-screen stick's rectangles. Positions are UI units relative to the base's centre, y up.
class IJoystickRects {
 public:
  virtual ~IJoystickRects() = default;
  /// Projects the event's window position onto the base's plane (through its press camera).
  /// Absent when the projection fails.
  virtual std::optional<kb::Vec2> projectOntoBase(const TouchPointerEvent& event) const = 0;
  /// The knob's anchored position.
  virtual kb::Vec2 handlePosition() const = 0;
  virtual void setHandlePosition(kb::Vec2 position) = 0;
};

/// A flat stick drawn straight over the screen: the base's centre at `centre` window pixels,
/// `pixelsPerUnit` window pixels per UI unit. It keeps the knob's position itself. The stand-in until
/// the stick is bound to real UI rectangles, and the rectangles of tests.
class FlatJoystickRects : public IJoystickRects {
 public:
  FlatJoystickRects(kb::Vec2 centre = kb::Vec2(0.0f), float pixelsPerUnit = 1.0f)
      : m_centre(centre), m_pixelsPerUnit(pixelsPerUnit) {}
  std::optional<kb::Vec2> projectOntoBase(const TouchPointerEvent& event) const override {
    if (!(m_pixelsPerUnit > 0.0f)) return std::nullopt;
    const kb::Vec2 d = (event.position - m_centre) / m_pixelsPerUnit;
    return kb::Vec2(d.x, -d.y);
  }
  kb::Vec2 handlePosition() const override { return m_handle; }
  void setHandlePosition(kb::Vec2 position) override { m_handle = position; }

 private:
  kb::Vec2 m_centre;
  float m_pixelsPerUnit;
  kb::Vec2 m_handle{0.0f, 0.0f};
};
