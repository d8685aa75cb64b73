#pragma once
// MenuNavigation: a menu screen played with keys or a pad. The arrows, the d-pad, the player's movement
// keys (FighterKeys, as remapped on the settings screen) or the stick (one step per push) move a focus
// frame over the screen's buttons — the active children of `items` that carry a button, in sibling
// order, row by row when `items` lays them out in a grid — and confirm (Return, the player's punch or
// jump key, the pad's jump or punch button) clicks the focused one. Back (Escape, Backspace, the pad's
// button 1) clicks `backButton`; while a shop pop-up is up it closes the pop-up instead, and confirm
// clicks the pop-up's own button (its child "Action": WATCH, BUY, OK). The pointer keeps working
// beside it. A screen laid over this one (`blockedBy`) takes the keys while it shows.

#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class SceneObject;
class UiButton;
class UiRect;
}  // namespace kb

class MenuNavigation : public kb::Behaviour {
  KB_COMPONENT(MenuNavigation, kb::Behaviour)
 public:
  /// The object whose active children with a button are the choices (scene data).
  kb::Ref<kb::SceneObject> items;
  /// Clicked by the back keys; none: they do nothing.
  kb::Ref<kb::UiButton> backButton;
  /// The frame placed over the focused choice; switched off while nothing is focused.
  kb::Ref<kb::UiRect> focusFrame;
  /// While any of these is shown (a screen drawn over this one), the keys are left to it.
  std::vector<kb::Ref<kb::SceneObject>> blockedBy;
  /// Canvas units the frame stands out around the choice.
  float focusMargin = 14.0f;
  /// Index of the focused choice among the current ones.
  int focused = 0;

  /// Moves the focus by `dx` columns and `dy` rows (y down); stops at the edges.
  void MoveFocus(int dx, int dy);
  /// Clicks the focused choice.
  void Confirm();
  /// Clicks the back button, or closes the open pop-up.
  void Back();
  /// Clicks the action button of the open shop pop-up; false when none is open.
  bool ConfirmPopUp();

  void onEnable() override;
  void onFrame() override;

 private:
  int columns() const;
  void placeFrame();
  std::int64_t m_enabledFrame = -1;
  int m_stickX = 0;  // the stick's last pushed direction, until it returns near the centre
  int m_stickY = 0;
  // The frame a pop-up was first seen open: the press that opened it does not confirm it as well.
  std::int64_t m_popUpSeen = -1;
};
