#pragma once
// UiSlider: a value 0..1 set by pressing and dragging along its rectangle (left to right). It stretches
// a fill rectangle up to the value, moves a handle to it, and calls its bindings when the value changes.
// A press or drag within a pixel of either end sets exactly 0 or 1.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiBinding.h"

namespace kb {

class UiRect;

class UiSlider : public Behaviour, public PointerHandler {
  KB_COMPONENT(UiSlider, Behaviour)

 public:
  /// 0..1 (values outside are clamped when set).
  float value = 0.0f;
  bool interactable = true;
  /// Its right edge is anchored at the value (anchorMax.x = value); absent: none.
  Ref<UiRect> fillRect;
  /// Its anchors' x sit at the value; absent: none.
  Ref<UiRect> handleRect;
  /// Called when the value changes; int and float operations get the value (see UiBinding::passValue).
  std::vector<UiBinding> onValueChanged;

  /// Raised with the new value after the bindings.
  Event<float> valueChanged;

  /// Sets the value (clamped) and, when it changed, calls the bindings.
  void SetValue(float v);
  /// Sets the value without calling anything (for loading saved settings).
  void setValueSilently(float v);

  void onEnable() override;
  void onFirstFrame() override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerDrag(const PointerEvent& e) override;

 private:
  void fromPointer(const PointerEvent& e);
  void updateVisuals();
};

}  // namespace kb
