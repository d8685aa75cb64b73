#pragma once
// CharSelection: the character selection screen. Holds the chosen fighter's continue button and lets
// the keyboard or a pad walk the fighter buttons (one step per push of the stick) and continue. A step
// onto an available fighter chooses it; a step onto a locked one only focuses it (its frame lit as
// under the pointer) and keeps the choice, so the next step can go on past it. Return (or any combat
// input) on a focused locked fighter opens its way to unlock (the video, diamond or level pop-up)
// instead of continuing, and on one unlocked meanwhile chooses it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "player/InputAction.h"

class UICharSelectionPortrait;

class CharSelection : public kb::Behaviour {
  KB_COMPONENT(CharSelection, kb::Behaviour)
 public:
  kb::Ref<kb::SceneObject> ContinueButton;
  std::string ContinueButtonSFXOnClick;
  bool rightButtonDown = false;
  bool leftButtonDown = false;
  /// The fighter buttons under the screen in hierarchy order, found on the first frame.
  std::vector<kb::Ref<UICharSelectionPortrait>> portraits;

  /// The fighter for the coming level; shows the continue button.
  void SelectPlayer(kb::SceneObject* playerPrefab);
  /// To the level selection.
  void OnContinueButtonClick();
  void OnLeftButtonDown();
  void OnRightButtonDown();
  void InputEvent(kb::Vec2 direction);
  void CombatInputEvent(INPUTACTION action);
  /// Collects the fighter buttons under the screen again (after the strip was rebuilt).
  void collectPortraits();
  /// Index of the fighter button the keys act on: a locked one stepped onto, else the chosen one
  /// (-1: none).
  int focusedIndex() const;

  void onEnable() override;
  void onDisable() override;
  void onFirstFrame() override;
  /// The Return key continues.
  void onFrame() override;

 private:
  /// False in the frame the screen was switched on (the press that opened it does not act on it too)
  /// and while a shop pop-up is up.
  bool takesInput() const;
  int selectedIndex() const;
  void step(int delta);
  /// Return or a combat input: acts on a focused fighter that is not the chosen one, else continues.
  void confirm();
  void park(int index);
  void unpark();
  // A locked fighter the keys stepped onto, and the choice at that moment (a pointer choosing another
  // fighter since then moves the keys back to the choice).
  int m_parked = -1;
  int m_parkedChoice = -1;
  std::int64_t m_enabledFrame = -1;
  // The pad raises JUMP in every frame its button is held: only a new press continues.
  std::int64_t m_lastJumpFrame = -1;
};
