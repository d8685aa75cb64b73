#include "platform/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(UiSlider, "UiSlider")

void UiSlider::describe(TypeBuilder<UiSlider>& t) {
  t.field("value", &UiSlider::value);
  t.field("interactable", &UiSlider::interactable);
  t.field("fillRect", &UiSlider::fillRect);
  t.field("handleRect", &UiSlider::handleRect);
  t.field("onValueChanged", &UiSlider::onValueChanged);
  t.op("SetValue", &UiSlider::SetValue);
}

void UiSlider::onEnable() {
  world().requireSystem<UiSystem>();
  setValueSilently(value);
}

// Rectangles wired after the slider was enabled (content loading, code) pick up the value here.
void UiSlider::onFirstFrame() { updateVisuals(); }

void UiSlider::setValueSilently(float v) {
  // NaN and infinities become 0, since clamp would let NaN through; 1.4 becomes 1.
  value = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  updateVisuals();
}

void UiSlider::SetValue(float v) {
  const float old = value;
  setValueSilently(v);
  if (value == old) return;
  // The path is copied before any binding runs, because a binding may destroy this object.
  const std::string path = object().path();
  Ref<UiSlider> self(this);
  const float now = value;
  // Size and self are tested on each pass, as a binding may edit the list or destroy the slider.
  for (std::size_t i = 0; i < onValueChanged.size() && self; ++i) onValueChanged[i].invoke(path, &now);
  if (self) valueChanged.raise(now);
}

void UiSlider::onPointerDown(const PointerEvent& e) { fromPointer(e); }
void UiSlider::onPointerDrag(const PointerEvent& e) { fromPointer(e); }

void UiSlider::fromPointer(const PointerEvent& e) {
  if (!interactable) return;
  const UiRect* r = getComponent<UiRect>();
  if (!r) return;
  float v = r->screenToNormalized(e.position).x;
  // A pointer reports pixel centres and the division rounds: within a pixel of an end is the end, so
  // a slider dragged to its end holds exactly 0 or 1.
  if (const float width = r->screenRect().size().x; width > 0.0f) {
    const float pixel = 1.0f / width;
    if (v <= pixel)
      v = 0.0f;
    else if (v >= 1.0f - pixel)
      v = 1.0f;
  }
  SetValue(v);
}

void UiSlider::updateVisuals() {
  if (UiRect* f = fillRect.get()) {
    f->anchorMax.x = value;
  }
  if (UiRect* h = handleRect.get()) {
    h->anchorMin.x = value;
    h->anchorMax.x = value;
  }
}

}  // namespace kb
