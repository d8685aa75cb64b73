#pragma once
// UIButton: an on-screen button. Pressed and released, it raises the combat event with its authored
// actions; a defend button (`updateEveryFrame`) drives the defend flag while it exists. Placed on a
// button image; the UI toolkit sends it the pointer events of presses that land on it. Its look
// (a pressed tint) comes from a kb::UiButton beside it, if any.

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerHandler.h"
#include "player/InputAction.h"
#include "player/TouchPointer.h"

class UIButton : public kb::Behaviour, public kb::PointerHandler {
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

  // [SECTION] pointer events (the UI toolkit calls these in phase 4)
  void onPointerDown(const TouchPointerEvent& event) override;
  void onPointerUp(const TouchPointerEvent& event) override;

  /// With `updateEveryFrame`: the defend flag follows `pressed` (on a desktop, together with the keys).
  void onFrame() override;
  /// A defend button that goes away while held lets go of the merged defend flag.
  void onDisable() override;
};
