/*
 * Turns keys, pad buttons and stick pushes into focus moves and button clicks. onFrame works in a
 * fixed order: the frame of enabling, covering screens, back, an open pop-up, then movement and
 * confirm; a stage that takes the frame returns before the later ones. The choices are collected
 * again from the scene on each use, so focused is just an index and is clamped wherever it selects
 * a button. Pop-ups are reached through Panel_Fly_Controler::instance.
 */
#include "ui/MenuNavigation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/AxisSettings.h"
#include "platform/input/Input.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLayoutGroup.h"
#include "platform/ui/UiRect.h"
#include "player/FighterKeys.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/StickStep.h"

KB_DEFINE_COMPONENT(MenuNavigation, "MenuNavigation")
void MenuNavigation::describe(kb::TypeBuilder<MenuNavigation>& t) {
  t.field("items", &MenuNavigation::items)
      .field("backButton", &MenuNavigation::backButton)
      .field("focusFrame", &MenuNavigation::focusFrame)
      .field("blockedBy", &MenuNavigation::blockedBy)
      .field("focusMargin", &MenuNavigation::focusMargin)
      .op("Confirm", &MenuNavigation::Confirm)
      .op("Back", &MenuNavigation::Back);
}

namespace {
// Skips buttons that cannot be clicked, so indices count usable choices only: with children A, B
// (inactive) and C, C has index 1. A null container gives an empty list.
std::vector<kb::UiButton*> choices(const kb::SceneObject* container) {
  std::vector<kb::UiButton*> out;
  if (!container) return out;
  for (kb::Transform* child : container->transform().children()) {
    kb::SceneObject& o = child->object();
    if (!o.activeSelf()) continue;
    if (auto* b = o.getComponent<kb::UiButton>(); b && b->enabled() && b->interactable) out.push_back(b);
  }
  return out;
}

// Judges by the backdrop, not by the single panels, so whatever brings the backdrop up counts as a
// pop-up.
bool popUpOpen() {
  Panel_Fly_Controler* p = Panel_Fly_Controler::instance.get();
  kb::SceneObject* backdrop = p ? p->Panel_Background.get() : nullptr;
  return backdrop && backdrop->activeInHierarchy();
}

}  // namespace

void MenuNavigation::onEnable() {
  m_enabledFrame = world().clock().frameCount();
  focused = 0;
  placeFrame();
}

int MenuNavigation::columns() const {
  const kb::SceneObject* container = items.get();
  if (!container) return 1;
  // The column count depends on the container's current width, so it is asked for afresh at each
  // move. The minimum of 1 here and below keeps MoveFocus from dividing by zero.
  if (auto* grid = container->getComponent<kb::UiGridLayout>())
    if (auto* r = container->getComponent<kb::UiRect>())
      return std::max(1, grid->columnsFor(r->rect().size().x));
  // In a row every choice is its own column, so a step up or down leaves the range and is dropped.
  if (container->getComponent<kb::UiHorizontalLayout>())
    return std::max<int>(1, static_cast<int>(choices(container).size()));
  return 1;  // a column of buttons
}

void MenuNavigation::MoveFocus(int dx, int dy) {
  const int n = static_cast<int>(choices(items.get()).size());
  if (n == 0) return;
  const int cols = columns();
  int next = std::clamp(focused, 0, n - 1);
  const int col = next % cols;
  // With 5 choices in 3 columns, right from index 2 is refused because column 3 does not exist;
  // without this test it would wrap to the next row.
  if (dx != 0 && col + dx >= 0 && col + dx < cols) next += dx;
  if (dy != 0) next += dy * cols;
  // Both steps are judged together: in the same grid, right and down from index 1 give 2 and then
  // 5, which is out of range, so the focus stays at 1.
  if (next >= 0 && next < n) focused = next;
  placeFrame();
}

void MenuNavigation::Confirm() {
  const auto list = choices(items.get());
  if (list.empty()) return;
  // The list may have shrunk since the focus last moved.
  focused = std::clamp(focused, 0, static_cast<int>(list.size()) - 1);
  list[static_cast<std::size_t>(focused)]->Click();
}

void MenuNavigation::Back() {
  // The pop-up comes first, so a back press closes it and leaves the screen beneath in place.
  if (popUpOpen()) {
    Panel_Fly_Controler::instance.get()->btnExit();
    return;
  }
  if (kb::UiButton* b = backButton.get()) b->Click();
}

bool MenuNavigation::ConfirmPopUp() {
  Panel_Fly_Controler* p = Panel_Fly_Controler::instance.get();
  if (!p || !popUpOpen()) return false;
  // The first panel shown in this order gets the click. The pause panel is not in the list, so
  // with only that one up the result is false.
  for (const auto* panel :
       {&p->Panel_CharAds, &p->Panel_CharDiamond, &p->Panel_CharLevel, &p->Panel_DiamondAds}) {
    kb::SceneObject* o = panel->get();
    if (!o || !o->activeInHierarchy()) continue;
    kb::SceneObject* action = o->findChild("Action");
    kb::UiButton* b = action && action->activeInHierarchy() ? action->getComponent<kb::UiButton>() : nullptr;
    if (!b) {
      kb::logWarning("MenuNavigation: the pop-up '{}' has no button 'Action'; the confirm key does nothing",
                     o->name());
      return false;
    }
    b->Click();
    return true;
  }
  return false;
}

void MenuNavigation::placeFrame() {
  kb::UiRect* frame = focusFrame.get();
  if (!frame) return;
  const auto list = choices(items.get());
  kb::UiRect* target = nullptr;
  if (!list.empty())
    target = list[static_cast<std::size_t>(std::clamp(focused, 0, static_cast<int>(list.size()) - 1))]
                 ->object()
                 .getComponent<kb::UiRect>();
  kb::UiRect* parent = frame->transform().parent()
                           ? frame->transform().parent()->object().getComponent<kb::UiRect>()
                           : nullptr;
  // Without a choice, or before it has a size, there is nothing to frame. onFrame calls this
  // again, so the frame returns once a usable rectangle exists.
  if (!target || !parent || target->rect().empty()) {
    frame->object().setActive(false);
    return;
  }
  frame->object().setActive(true);
  const kb::UiBox& box = target->rect();
  // The centre is taken relative to the parent's minimum corner. The margin counts on both sides:
  // a 100 by 40 button with margin 14 gets a frame of 128 by 68.
  frame->pin({0.0f, 0.0f}, {0.5f, 0.5f}, box.center() - parent->rect().min,
             box.size() + kb::Vec2(2.0f * focusMargin));
}

void MenuNavigation::onFrame() {
  // The press that switched this screen on does not act on it as well.
  if (world().clock().frameCount() == m_enabledFrame) return;
  for (const auto& cover : blockedBy) {
    if (const kb::SceneObject* o = cover.get(); o && o->activeInHierarchy()) {
      m_enabledFrame = world().clock().frameCount();  // nor does the press that closes it
      return;
    }
  }
  const kb::Input& in = kb::Input::instance();
  // The player's keys (as remapped on the settings screen); the arrows and the d-pad always move too.
  const auto key = [&](const char* field, kb::Key arrow, kb::Key dpad) {
    return in.keyPressed(FighterKeys::key(field)) || in.keyPressed(arrow) || in.keyPressed(dpad);
  };
  if (in.keyPressed(kb::Key::Escape) || in.keyPressed(kb::Key::Backspace) ||
      in.keyPressed(kb::Key::JoystickButton1)) {
    Back();
    return;
  }
  const bool confirmPressed =
      in.keyPressed(kb::Key::Return) || in.keyPressed(kb::Key::KeypadEnter) ||
      in.keyPressed(FighterKeys::key("PunchKey")) || in.keyPressed(FighterKeys::key("JumpKey")) ||
      in.keyPressed(FighterKeys::key("JoypadJump")) || in.keyPressed(FighterKeys::key("JoypadPunch"));
  if (popUpOpen()) {
    const std::int64_t frame = world().clock().frameCount();
    // If the pop-up is first seen on frame 100, a confirm on frame 100 is ignored and one on 101
    // counts. Movement is not read while it is open.
    if (m_popUpSeen < 0) m_popUpSeen = frame;
    if (confirmPressed && frame != m_popUpSeen) ConfirmPopUp();
    return;
  }
  m_popUpSeen = -1;
  int dx = 0, dy = 0;
  if (key("Left", kb::Key::Left, kb::Key::JoystickButton13)) dx = -1;
  if (key("Right", kb::Key::Right, kb::Key::JoystickButton14)) dx = 1;
  if (key("Up", kb::Key::Up, kb::Key::JoystickButton11)) dy = -1;
  if (key("Down", kb::Key::Down, kb::Key::JoystickButton12)) dy = 1;
  // The stick is read only on an axis where no key moved, so a key press wins over it.
  if (dx == 0) dx = stickStep(in.axis(kb::kAxisJoypadLeftRight), m_stickX);
  if (dy == 0) dy = -stickStep(in.axis(kb::kAxisJoypadUpDown), m_stickY);  // the stick's up is +1
  if (dx != 0 || dy != 0) MoveFocus(dx, dy);
  // Movement has been applied by now, so a confirm in the same frame clicks the newly focused
  // choice.
  if (confirmPressed) {
    Confirm();
    return;
  }
  placeFrame();  // the choices may have moved (a layout, a rebuilt grid)
}
