/*
 * Turns a pointer's window position into the anchored position that would put the knob under it,
 * and reads or writes that position. Both directions use the knob's anchors as origin, so a
 * projected point can be passed straight to setHandlePosition().
 */
#include "player/CanvasJoystickRects.h"

#include <cmath>

#include "platform/ui/UiRect.h"

CanvasJoystickRects::CanvasJoystickRects(kb::Ref<kb::UiRect> base, kb::Ref<kb::UiRect> knob)
    : m_base(std::move(base)), m_knob(std::move(knob)) {}

std::optional<kb::Vec2> CanvasJoystickRects::projectOntoBase(const TouchPointerEvent& event) const {
  const kb::UiRect* base = m_base.get();
  if (base == nullptr || base->rect().empty() || !(base->canvasScale() > 0.0f)) return std::nullopt;
  const kb::UiBox& box = base->rect();
  const kb::Vec2 span = box.size();
  // screenToLocal() measures from the base's pivot, so the pivot point is added back to get canvas
  // coordinates.
  const kb::Vec2 onCanvas = base->screenToLocal(event.position) + box.min + span * base->pivot;
  // The point the knob's anchored position is measured from (UiRect::place), or the base's centre.
  kb::Vec2 from = box.center();
  if (const kb::UiRect* knob = m_knob.get()) {
    const kb::Vec2 cornerMin = box.min + knob->anchorMin * span;
    const kb::Vec2 cornerMax = box.min + knob->anchorMax * span;
    // With both anchors at (0.5, 0.5) the corners coincide and this is the base's centre, whatever
    // the pivot.
    from = cornerMin + (cornerMax - cornerMin) * knob->pivot;
  }
  const kb::Vec2 position = onCanvas - from;
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return std::nullopt;
  return position;
}

kb::Vec2 CanvasJoystickRects::handlePosition() const {
  if (const kb::UiRect* knob = m_knob.get()) return knob->anchoredPosition;
  return m_detached;
}

void CanvasJoystickRects::setHandlePosition(kb::Vec2 position) {
  if (kb::UiRect* knob = m_knob.get())
    knob->anchoredPosition = position;
  else
    m_detached = position;
}
