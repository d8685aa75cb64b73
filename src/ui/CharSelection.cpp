#include "ui/CharSelection.h"

#include <functional>

#include "audio/SoundManager.h"
#include "game/GlobalPlayerData.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "player/InputManager.h"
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
  InputManager::onInputEvent.subscribe(this, &CharSelection::InputEvent);
  InputManager::onCombatInputEvent.subscribe(this, &CharSelection::CombatInputEvent);
  if (kb::SceneObject* b = ContinueButton.get()) b->setActive(false);
}

void CharSelection::onDisable() {
  InputManager::onInputEvent.unsubscribe(this, &CharSelection::InputEvent);
  InputManager::onCombatInputEvent.unsubscribe(this, &CharSelection::CombatInputEvent);
}

void CharSelection::collectPortraits() {
  portraits.clear();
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
  InputManager* input = world().findComponent<InputManager>();
  if (input && (input->UseKeyboardInput || input->UseJoypadInput) && !portraits.empty())
    if (UICharSelectionPortrait* first = portraits.front().get()) first->OnClick();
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
  if (direction.x == 0.0f) {
    leftButtonDown = false;
    rightButtonDown = false;
  } else if (direction.x < 0.0f && !leftButtonDown) {
    OnLeftButtonDown();
  } else if (direction.x > 0.0f && !rightButtonDown) {
    OnRightButtonDown();
  }
}

void CharSelection::CombatInputEvent(INPUTACTION) { OnContinueButtonClick(); }

int CharSelection::selectedIndex() const {
  for (std::size_t i = 0; i < portraits.size(); ++i)
    if (const UICharSelectionPortrait* p = portraits[i].get(); p && p->Selected) return static_cast<int>(i);
  return -1;
}

void CharSelection::step(int delta) {
  const int i = selectedIndex();
  const int next = i + delta;
  if (i < 0 || next < 0 || next >= static_cast<int>(portraits.size())) return;
  UICharSelectionPortrait* target = portraits[static_cast<std::size_t>(next)].get();
  if (!target) return;
  target->ResetAllButtons();
  target->OnClick();
}

void CharSelection::OnLeftButtonDown() {
  leftButtonDown = true;
  step(-1);
}

void CharSelection::OnRightButtonDown() {
  rightButtonDown = true;
  step(+1);
}
