/*
 * Clamps a dragged knob to a circle and shows a fraction as a percentage. The stick's press and
 * drag handlers both run follow(), which writes the knob's position and value together, and
 * release zeroes both.
 */
#include "platform/ui/UiTestScene.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace kb {

KB_DEFINE_COMPONENT(UiTestStick, "UiTestStick")
KB_DEFINE_COMPONENT(UiTestReadout, "UiTestReadout")

void UiTestStick::describe(TypeBuilder<UiTestStick>& t) {
  t.field("knob", &UiTestStick::knob);
  t.field("radius", &UiTestStick::radius);
}

void UiTestReadout::describe(TypeBuilder<UiTestReadout>& t) {
  t.field("prefix", &UiTestReadout::prefix);
  t.op("ShowValue", &UiTestReadout::ShowValue);
}

void UiTestStick::follow(const PointerEvent& e) {
  const UiRect* base = getComponent<UiRect>();
  UiRect* k = knob.get();
  if (!base || !k || radius <= 0.0f) return;
  Vec2 local = base->screenToLocal(e.position);
  const float len = glm::length(local);
  // An overlong pull keeps its direction: with radius 100, (300, 400) has length 500 and becomes
  // (60, 80), so value is (0.6, 0.8).
  if (len > radius) local *= radius / len;
  k->anchoredPosition = local;
  value = local / radius;
}

void UiTestStick::onPointerUp(const PointerEvent&) {
  if (UiRect* k = knob.get()) k->anchoredPosition = Vec2(0.0f);
  value = Vec2(0.0f);
}

void UiTestReadout::ShowValue(float v) {
  if (auto* t = getComponent<UiText>())
    t->text = prefix + " " + std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%";
}

}  // namespace kb
