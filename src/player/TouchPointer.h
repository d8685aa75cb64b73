#pragma once
// What the on-screen controls need from the UI toolkit: its pointer event, and the stick's two
// rectangles (its base and its knob). The UI toolkit drives UIJoystick and UIButton as pointer
// handlers; the stick works on its rectangles through IJoystickRects.

#include <optional>

#include "platform/core/Math.h"
#include "platform/ui/PointerHandler.h"

/// One pointer event, as the UI toolkit delivers it (window pixels, origin top left, y down; finger
/// ids from 1, the mouse 0; the press camera absent for a canvas drawn straight over the screen).
using TouchPointerEvent = kb::PointerEvent;

/// The on-screen stick's rectangles. Positions are the knob's anchored positions, UI units, y up: for
/// a knob anchored at the base's centre, its offset from that centre.
class IJoystickRects {
 public:
  virtual ~IJoystickRects() = default;
  /// The knob's anchored position that puts it under the event's window position, projected onto
  /// the base's plane (through its press camera). Absent when the projection fails.
  virtual std::optional<kb::Vec2> projectOntoBase(const TouchPointerEvent& event) const = 0;
  /// The knob's anchored position.
  virtual kb::Vec2 handlePosition() const = 0;
  virtual void setHandlePosition(kb::Vec2 position) = 0;
};

/// A flat stick drawn straight over the screen: the base's centre at `centre` window pixels,
/// `pixelsPerUnit` window pixels per UI unit. It keeps the knob's position itself: the rectangles of
/// a stick that has no UI rectangles, and of tests.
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
