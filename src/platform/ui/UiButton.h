#pragma once
// UiButton: clicks call bindings (named operations on target objects); hover and press tint its graphic.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiBinding.h"

namespace kb {

class UiGraphic;

class UiButton : public Behaviour, public PointerHandler {
  KB_COMPONENT(UiButton, Behaviour)

 public:
  /// A button that is not interactable shows its disabled tint and ignores pointers.
  bool interactable = true;
  /// The graphic the state tints are applied to; absent: the first graphic on this object.
  Ref<UiGraphic> targetGraphic;
  Color normalTint{1, 1, 1, 1};
  Color hoverTint{0.92f, 0.92f, 0.92f, 1};
  Color pressedTint{0.72f, 0.72f, 0.72f, 1};
  Color disabledTint{0.6f, 0.6f, 0.6f, 0.55f};
  /// Called in order on every click.
  std::vector<UiBinding> onClick;

  /// Raised on every click, after the bindings (for code that listens rather than binds).
  Event<> clicked;

  /// Clicks as a pointer would (when interactable).
  void Click();
  void SetInteractable(bool on);
  bool hovered() const { return m_hovers > 0; }
  bool pressed() const { return m_presses > 0; }

  void onEnable() override;
  void onDisable() override;
  void onFirstFrame() override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onPointerEnter(const PointerEvent& e) override;
  void onPointerExit(const PointerEvent& e) override;
  void onPointerClick(const PointerEvent& e) override;

 private:
  void applyTint();
  int m_hovers = 0;   // pointers over it
  int m_presses = 0;  // pointers that went down on it and are still down
};

}  // namespace kb
