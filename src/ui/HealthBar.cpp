/*
 * Feeds a slider from HealthSystem::onHealthChange, subscribed only while the component is
 * enabled. UpdateHealth sorts the events by the bar's kind: a player bar only moves its value,
 * while an enemy bar also switches its slider on and fills in the name. HideOnDestroy is scheduled
 * from there and clears the enemy bar again.
 */
#include "ui/HealthBar.h"

#include "combat/HealthSystem.h"
#include "enemies/EnemyActions.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "player/PlayerCombat.h"

KB_DEFINE_COMPONENT(HealthBar, "HealthBar")
void HealthBar::describe(kb::TypeBuilder<HealthBar>& t) {
  t.field("nameField", &HealthBar::nameField)
      .field("HpSlider", &HealthBar::HpSlider)
      .field("isPlayer", &HealthBar::isPlayer);
  t.op("HideOnDestroy", &HealthBar::HideOnDestroy);
}

void HealthBar::onEnable() { HealthSystem::onHealthChange.subscribe(this, &HealthBar::UpdateHealth); }
void HealthBar::onDisable() { HealthSystem::onHealthChange.unsubscribe(this, &HealthBar::UpdateHealth); }

void HealthBar::onFirstFrame() {
  // An enemy bar stays hidden until an enemy's health first changes; a player bar shows from the
  // start.
  if (kb::UiSlider* s = HpSlider.get()) s->object().setActive(isPlayer);
}

void HealthBar::UpdateHealth(float percentage, kb::SceneObject* unit) {
  kb::UiSlider* slider = HpSlider.get();
  if (!slider || !unit) return;
  if (isPlayer) {
    // A revived fighter is untagged while it cannot be targeted; its bar must still show it.
    if (unit->tag() == "Player" || unit->getComponent<PlayerCombat>()) slider->setValueSilently(percentage);
    return;
  }
  if (unit->tag() != "Enemy") return;
  slider->object().setActive(true);
  slider->setValueSilently(percentage);
  if (kb::UiText* name = nameField.get()) {
    const EnemyActions* enemy = unit->getComponent<EnemyActions>();
    // A unit without EnemyActions gets an empty name, so the previous enemy's name does not stay
    // on the bar.
    name->setText(enemy ? enemy->enemyName : std::string());
  }
  if (percentage == 0.0f) schedule<&HealthBar::HideOnDestroy>(2.0f);
}

void HealthBar::HideOnDestroy() {
  if (kb::UiSlider* s = HpSlider.get()) s->object().setActive(false);
  if (kb::UiText* name = nameField.get()) name->setText("");
}
