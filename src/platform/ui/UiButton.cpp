/*
 * Counts the pointers over and pressed on the button, picks a tint from those counts and runs the
 * click bindings. The handlers that change a count end in applyTint, which works the tint out
 * afresh from the current state. Pointer clicks and the Click operation share one path, so both
 * obey the same interactable check.
 */
#include "platform/ui/UiButton.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(UiButton, "UiButton")

void UiButton::describe(TypeBuilder<UiButton>& t) {
  t.field("interactable", &UiButton::interactable);
  t.field("targetGraphic", &UiButton::targetGraphic);
  t.field("normalTint", &UiButton::normalTint);
  t.field("hoverTint", &UiButton::hoverTint);
  t.field("pressedTint", &UiButton::pressedTint);
  t.field("disabledTint", &UiButton::disabledTint);
  t.field("onClick", &UiButton::onClick);
  t.op("Click", &UiButton::Click);
  t.op("SetInteractable", &UiButton::SetInteractable);
}

void UiButton::onEnable() {
  world().requireSystem<UiSystem>();
  m_hovers = m_presses = 0;
  applyTint();
}

void UiButton::onDisable() {
  // Pointer events arrive only while the button is active and enabled, so an exit or up missed
  // while disabled would otherwise leave a count stuck above zero.
  m_hovers = m_presses = 0;
  applyTint();
}

void UiButton::onFirstFrame() {
  // Reports broken bindings before the first click. The result is dropped because check logs by
  // itself, once per binding.
  for (auto& b : onClick) (void)b.check(object().path());
}

void UiButton::SetInteractable(bool on) {
  interactable = on;
  applyTint();
}

void UiButton::Click() {
  if (!interactable || !isActiveAndEnabled()) return;
  const std::string path = object().path();
  // A binding may destroy this button (a screen closing itself); stop once it is gone.
  Ref<UiButton> self(this);
  for (std::size_t i = 0; i < onClick.size() && self; ++i) onClick[i].invoke(path);
  if (self) clicked.raise();
}

void UiButton::onPointerDown(const PointerEvent&) {
  ++m_presses;
  applyTint();
}
void UiButton::onPointerUp(const PointerEvent&) {
  // The floor covers an up whose down was counted before a disable: the count is already 0, and at
  // -1 the next press would only bring it to 0 and not show.
  m_presses = std::max(0, m_presses - 1);
  applyTint();
}
void UiButton::onPointerEnter(const PointerEvent&) {
  ++m_hovers;
  applyTint();
}
void UiButton::onPointerExit(const PointerEvent&) {
  m_hovers = std::max(0, m_hovers - 1);
  applyTint();
}
void UiButton::onPointerClick(const PointerEvent&) { Click(); }

void UiButton::applyTint() {
  UiGraphic* g = targetGraphic.get();
  if (!g) g = getComponent<UiGraphic>();
  if (!g) return;
  // The order sets the priority: a held button with the pointer over it has both counts at 1 and
  // gets pressedTint.
  if (!interactable)
    g->tint = disabledTint;
  else if (pressed())
    g->tint = pressedTint;
  else if (hovered())
    g->tint = hoverTint;
  else
    g->tint = normalTint;
}

}  // namespace kb
