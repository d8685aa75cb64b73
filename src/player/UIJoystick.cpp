/*
 * Turns pointer events into a knob position and a direction for the input manager. Press and drag
 * go through steer, which projects the pointer, clamps the knob and writes the unit direction;
 * release only sets returnToStartPos, and onFrame does the glide. The knob's position lives in the
 * IJoystickRects object, so Coordinates and the glide read back what steer stored there.
 */
#include "player/UIJoystick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiRect.h"
#include "player/CanvasJoystickRects.h"
#include "player/InputManager.h"

KB_DEFINE_COMPONENT(UIJoystick, "UIJoystick")

namespace {
kb::Vec2 unitOrZero(kb::Vec2 v) {
  const float len = glm::length(v);
  // Guards the division: a centred knob or a non-finite length gives no direction instead of NaN.
  return (len > 0.0f && std::isfinite(len)) ? v / len : kb::Vec2(0.0f, 0.0f);
}
}  // namespace

void UIJoystick::describe(kb::TypeBuilder<UIJoystick>& t) {
  t.field("handle", &UIJoystick::handle)
      .field("radius", &UIJoystick::radius)
      .field("autoReturnSpeed", &UIJoystick::autoReturnSpeed)
      .field("returnToStartPos", &UIJoystick::returnToStartPos)
      .field("parentRect", &UIJoystick::parentRect)
      .field("inputmanager", &UIJoystick::inputmanager);
}

IJoystickRects& UIJoystick::rects() {
  if (!m_rects) m_rects = std::make_shared<FlatJoystickRects>();
  return *m_rects;
}

void UIJoystick::onEnable() {
  inputmanager = world().findComponent<InputManager>();
  returnToStartPos = true;
  // The knob is placed by its rectangle inside the base's: keep its local placement and scale.
  if (kb::UiRect* knob = handle.get();
      knob != nullptr && &knob->object() != &object() && knob->transform().parent() != &transform())
    knob->transform().setParent(&transform(), /*keepWorld=*/false);
  parentRect = getComponent<kb::UiRect>();
  // Rectangles given through setRects are kept. Those taken from the UI are rebuilt at each
  // enable, and a null result makes rects() create the flat fallback on first use.
  if (m_rectsFromUi || !m_rects) {
    m_rectsFromUi = parentRect.get() != nullptr;
    m_rects = m_rectsFromUi ? std::make_shared<CanvasJoystickRects>(parentRect, handle) : nullptr;
  }
}

kb::Vec2 UIJoystick::GetJoystickOffset(const TouchPointerEvent& event) {
  IJoystickRects& r = rects();
  // When the projection fails the knob stays put, and the direction comes from its last position.
  if (const auto onBase = r.projectOntoBase(event)) r.setHandlePosition(*onBase);
  kb::Vec2 offset = r.handlePosition();
  const float len = glm::length(offset);
  if (len > radius) {
    // Scales the offset back onto the circle and keeps its direction: with radius 40, (60, 80) has
    // length 100 and becomes (24, 32).
    offset = radius > 0.0f ? offset * (radius / len) : kb::Vec2(0.0f);
    r.setHandlePosition(offset);
  }
  return offset;
}

void UIJoystick::steer(const TouchPointerEvent& event) {
  const kb::Vec2 offset = GetJoystickOffset(event);
  rects().setHandlePosition(offset);
  if (InputManager* im = inputmanager.get()) im->dir = unitOrZero(offset);
}

void UIJoystick::onPointerDown(const TouchPointerEvent& event) {
  returnToStartPos = false;
  steer(event);
}

void UIJoystick::onPointerDrag(const TouchPointerEvent& event) { steer(event); }

void UIJoystick::onPointerUp(const TouchPointerEvent&) { returnToStartPos = true; }

void UIJoystick::onFrame() {
  if (!returnToStartPos) return;
  IJoystickRects& r = rects();
  const kb::Vec2 offset = r.handlePosition();
  // Each step removes only a fraction of the offset, so the glide ends once the length is
  // practically zero. Until then dir is reset every frame; afterwards it is left alone.
  if (glm::length(offset) <= std::numeric_limits<float>::denorm_min()) {
    returnToStartPos = false;
    return;
  }
  // Clamped so that a long frame lands on the centre instead of overshooting past it.
  const float step = std::clamp(autoReturnSpeed * world().clock().frameTime(), 0.0f, 1.0f);
  r.setHandlePosition(offset - offset * step);
  if (InputManager* im = inputmanager.get()) im->dir = kb::Vec2(0.0f, 0.0f);
}

kb::Vec2 UIJoystick::Coordinates() const {
  const kb::Vec2 offset = m_rects ? m_rects->handlePosition() : kb::Vec2(0.0f);
  const float len = glm::length(offset);
  // With radius 40, an offset of (20, 0) gives (0.5, 0); at the rim or beyond, the length is 1.
  if (radius > 0.0f && len < radius) return offset / radius;
  return unitOrZero(offset);
}
