#pragma once
// CanvasJoystickRects: the on-screen stick's rectangles on a UI canvas — the base's UiRect and the
// knob's UiRect, a child of the base.

#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "player/TouchPointer.h"

namespace kb {
class UiRect;
}

class CanvasJoystickRects : public IJoystickRects {
 public:
  /// Either rectangle may be absent: without a base no pointer projects; without a knob the knob's
  /// position is kept here, relative to the base's centre.
  CanvasJoystickRects(kb::Ref<kb::UiRect> base, kb::Ref<kb::UiRect> knob);

  /// Canvases lay out in window pixels whatever their camera, so the base's plane is the screen: the
  /// window position is read in the base's rectangle as of the last layout (phase 4, before pointer
  /// events). Absent when there is no base, it has not been laid out, or the result is not finite.
  std::optional<kb::Vec2> projectOntoBase(const TouchPointerEvent& event) const override;
  kb::Vec2 handlePosition() const override;
  /// Writes the knob's anchored position; the knob moves at the next layout.
  void setHandlePosition(kb::Vec2 position) override;

  const kb::Ref<kb::UiRect>& base() const { return m_base; }
  const kb::Ref<kb::UiRect>& knob() const { return m_knob; }

 private:
  kb::Ref<kb::UiRect> m_base;
  kb::Ref<kb::UiRect> m_knob;
  kb::Vec2 m_detached{0.0f, 0.0f};  // the knob's position while there is no knob
};
