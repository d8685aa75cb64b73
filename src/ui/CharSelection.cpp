/*
 * Walks the keys over the portraits while keeping two things apart: the choice, read back each
 * time from the portraits' Selected flags, and the park, a locked portrait the keys stand on.
 * Stick events lead to step, the Return key and combat events to confirm; both start from
 * focusedIndex, which prefers a valid park to the choice. Input is dropped while takesInput is
 * false, though JUMP presses are still tracked then.
 */
#include "ui/CharSelection.h"

#include <functional>

#include "audio/SoundManager.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GlobalPlayerData.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "player/InputManager.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UICharSelectionPortrait.h"
#include "ui/UIManager.h"

KB_DEFINE_COMPONENT(CharSelection, "CharSelection")
void CharSelection::describe(kb::TypeBuilder<CharSelection>& t) {
  t.field("ContinueButton", &CharSelection::ContinueButton)
      .field("ContinueButtonSFXOnClick", &CharSelection::ContinueButtonSFXOnClick)
      .op("OnContinueButtonClick", &CharSelection::OnContinueButtonClick)
      .op("OnLeftButtonDown", &CharSelection::OnLeftButtonDown)
      .op("OnRightButtonDown", &CharSelection::OnRightButtonDown);
}

void CharSelection::onEnable() {
  m_parked = m_parkedChoice = -1;
  m_enabledFrame = world().clock().frameCount();
  m_lastJumpFrame = m_enabledFrame;  // a jump button already held when the screen opens
  InputManager::onInputEvent.subscribe(this, &CharSelection::InputEvent);
  InputManager::onCombatInputEvent.subscribe(this, &CharSelection::CombatInputEvent);
  if (kb::SceneObject* b = ContinueButton.get()) b->setActive(false);
}

void CharSelection::onDisable() {
  InputManager::onInputEvent.unsubscribe(this, &CharSelection::InputEvent);
  InputManager::onCombatInputEvent.unsubscribe(this, &CharSelection::CombatInputEvent);
}

void CharSelection::collectPortraits() {
  // Must come before the clear: m_parked is an index into the list, and afterwards the lit
  // portrait could no longer be found.
  unpark();
  portraits.clear();
  // Depth first, a parent before its children; the keys later walk the list in this order.
  std::function<void(kb::Transform&)> walk = [&](kb::Transform& t) {
    for (kb::Transform* child : t.children()) {
      if (auto* p = child->object().getComponent<UICharSelectionPortrait>()) portraits.emplace_back(p);
      walk(*child);
    }
  };
  walk(transform());
}

void CharSelection::onFirstFrame() {
  collectPortraits();
  // The choice is not stored: GlobalPlayerData carries it to the level. With keys or a pad the first
  // fighter starts chosen, so the continue button is there without a pointer.
  InputManager* input = world().findComponent<InputManager>();
  if (input && (input->UseKeyboardInput || input->UseJoypadInput) && !portraits.empty())
    if (UICharSelectionPortrait* first = portraits.front().get()) {
      first->OnClick();
      // A locked first fighter is not chosen, but the keys start on it.
      if (!first->Selected) park(0);
    }
}

bool CharSelection::takesInput() const {
  // A shop pop-up over the screen has the player's attention; its own buttons answer.
  if (Panel_Fly_Controler* p = Panel_Fly_Controler::instance.get())
    if (kb::SceneObject* backdrop = p->Panel_Background.get(); backdrop && backdrop->activeInHierarchy())
      return false;
  return world().clock().frameCount() != m_enabledFrame;
}

void CharSelection::onFrame() {
  if (takesInput() && kb::Input::instance().keyPressed(kb::Key::Return)) confirm();
}

void CharSelection::SelectPlayer(kb::SceneObject* playerPrefab) {
  GlobalPlayerData::Player1Prefab = playerPrefab;
  if (kb::SceneObject* b = ContinueButton.get()) b->setActive(true);
}

void CharSelection::OnContinueButtonClick() {
  if (SoundManager* s = SoundManager::instance.get()) s->soundButton();
  if (UIManager* ui = UIManager::instance.get()) ui->ShowMenu("LevelSelection", true);
}

void CharSelection::InputEvent(kb::Vec2 direction) {
  if (!takesInput()) return;
  // A direction's flag stays set until x is exactly 0, so a held stick steps once: x of -1, -1, 0,
  // -1 gives two steps left.
  if (direction.x == 0.0f) {
    leftButtonDown = false;
    rightButtonDown = false;
  } else if (direction.x < 0.0f && !leftButtonDown) {
    OnLeftButtonDown();
  } else if (direction.x > 0.0f && !rightButtonDown) {
    OnRightButtonDown();
  }
}

void CharSelection::CombatInputEvent(INPUTACTION action) {
  if (action == INPUTACTION::JUMP) {
    const std::int64_t frame = world().clock().frameCount();
    // Worked out and recorded before takesInput is asked, so a button held through a pop-up does
    // not confirm when it closes. A press raising JUMP in frames 100, 101 and 102 counts as new in
    // frame 100 alone.
    const bool held = m_lastJumpFrame >= frame - 1;
    m_lastJumpFrame = frame;
    if (held) return;
  }
  if (takesInput()) confirm();
}

int CharSelection::selectedIndex() const {
  for (std::size_t i = 0; i < portraits.size(); ++i)
    if (const UICharSelectionPortrait* p = portraits[i].get(); p && p->Selected) return static_cast<int>(i);
  return -1;
}

int CharSelection::focusedIndex() const {
  // A park counts only while its portrait exists and the choice is the one noted at parking.
  // Parked on 2 with choice 1, a click that chooses 3 makes this return 3.
  if (m_parked >= 0 && m_parked < static_cast<int>(portraits.size()) &&
      portraits[static_cast<std::size_t>(m_parked)] && selectedIndex() == m_parkedChoice)
    return m_parked;
  return selectedIndex();
}

void CharSelection::park(int index) {
  // The index must lie within the list. Any earlier park is released first, since only one can be
  // remembered and deselected later.
  unpark();
  UICharSelectionPortrait* p = portraits[static_cast<std::size_t>(index)].get();
  if (!p) return;
  m_parked = index;
  m_parkedChoice = selectedIndex();
  p->Select();
}

void CharSelection::unpark() {
  if (m_parked >= 0 && m_parked < static_cast<int>(portraits.size()))
    if (UICharSelectionPortrait* p = portraits[static_cast<std::size_t>(m_parked)].get()) p->Deselect();
  m_parked = m_parkedChoice = -1;
}

void CharSelection::step(int delta) {
  const int i = focusedIndex();
  const int next = i + delta;
  // The ends do not wrap, and without a focus there is nothing to step from.
  if (i < 0 || next < 0 || next >= static_cast<int>(portraits.size())) return;
  UICharSelectionPortrait* target = portraits[static_cast<std::size_t>(next)].get();
  if (!target) return;
  // With 0 chosen, 1 locked and 2 available, a step right parks on 1 and keeps choice 0; the next
  // starts from 1 and chooses 2.
  if (!target->isEnable) {
    park(next);
    return;
  }
  unpark();
  target->ResetAllButtons();
  target->OnClick();
}

void CharSelection::confirm() {
  const int i = focusedIndex();
  // Null when nothing is focused, when the focus is already the choice, or when the portrait is
  // gone; all three continue to the level selection.
  UICharSelectionPortrait* p =
      i >= 0 && i != selectedIndex() ? portraits[static_cast<std::size_t>(i)].get() : nullptr;
  if (!p) {
    OnContinueButtonClick();
    return;
  }
  if (p->isEnable) {
    // Here the parked portrait is the one about to be clicked, so its Deselect has to run before
    // OnClick, not on top of the new choice.
    unpark();
    p->ResetAllButtons();
    p->OnClick();
    return;
  }
  switch (p->lockStatus) {
    case LockStatus::Lock_Ads:
      p->btnViewAdClick();
      break;
    case LockStatus::Lock_Diamonds:
      p->btnDiamondClick();
      break;
    case LockStatus::Lock_level:
      p->btnLevelClick();
      break;
    case LockStatus::noLock:
      break;
  }
}

void CharSelection::OnLeftButtonDown() {
  leftButtonDown = true;
  step(-1);
}

void CharSelection::OnRightButtonDown() {
  rightButtonDown = true;
  step(+1);
}
