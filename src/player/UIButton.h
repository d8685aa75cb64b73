#pragma once
// UIButton: an on-screen button. Pressed and released, it raises the combat event with its authored
// actions; a defend button (`updateEveryFrame`) drives the defend flag while it exists.

#include "platform/core/Behaviour.h"
#include "player/InputAction.h"
#include "player/TouchPointer.h"

class UIButton : public kb::Behaviour {
  KB_COMPONENT(UIButton, kb::Behaviour)

 public:
  /// Authored: raised when the button is pressed.
  INPUTACTION actionDown = INPUTACTION::NONE;
  /// Authored: raised when the button is released (NONE is raised too).
  INPUTACTION actionUp = INPUTACTION::NONE;
  /// Authored: the button drives the defend flag. At most one such button should exist.
  bool updateEveryFrame = false;
  /// The button is held.
  bool pressed = false;

  // [SECTION] pointer events (the UI toolkit calls these)
  void onPointerDown(const TouchPointerEvent& event);
  void onPointerUp(const TouchPointerEvent& event);

  /// With `updateEveryFrame`: the defend flag follows `pressed` (on a desktop, together with the keys).
  void onFrame() override;
  /// A defend button that goes away while held lets go of the merged defend flag.
  void onDisable() override;
};
