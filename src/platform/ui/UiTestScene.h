#pragma once
// The behaviours of the "UiTest" sample scene (content/scenes/UiTest.json, written by
// tools/make-test-scenes.py), which shows every UI element with the built-in looks — a panel with
// texts, buttons in a row, a slider, a grid of cards, the HUD bars, a stick and the action buttons.

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerHandler.h"

namespace kb {

class UiRect;

/// The sample's stick: dragging moves the knob inside the base; letting go recentres it.
class UiTestStick : public Behaviour, public PointerHandler {
  KB_COMPONENT(UiTestStick, Behaviour)
 public:
  Ref<UiRect> knob;
  /// How far the knob may travel from the centre, canvas units.
  float radius = 100.0f;
  /// The stick's direction and strength, -1..1 on each axis (y up).
  Vec2 value{0.0f};

  void onPointerDown(const PointerEvent& e) override { follow(e); }
  void onPointerDrag(const PointerEvent& e) override { follow(e); }
  void onPointerUp(const PointerEvent& e) override;

 private:
  void follow(const PointerEvent& e);
};

/// Shows a 0..1 value as a percentage on a text of the same object.
class UiTestReadout : public Behaviour {
  KB_COMPONENT(UiTestReadout, Behaviour)
 public:
  std::string prefix = "MUSIC";
  void ShowValue(float v);
};

}  // namespace kb
