#include "world/HealthPickup.h"

#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(HealthPickup, "HealthPickup")

void HealthPickup::describe(kb::TypeBuilder<HealthPickup>& t) {
  t.field("RestoreHP", &HealthPickup::RestoreHP).field("pickupSFX", &HealthPickup::pickupSFX);
  t.op("AddHealthToPlayer", &HealthPickup::AddHealthToPlayer);
}

void HealthPickup::onDestroy() {
  // A newer pickup may have taken over instance, so only the current holder clears it.
  if (instance.get() == this) instance.reset();
}

void HealthPickup::onLateFrame() {
  // The first player in range takes it; a second arriving in the same frame finds it gone.
  if (kb::SceneObject* player = firstPlayerInRange()) AddHealthToPlayer(player);
}

bool HealthPickup::takes(const kb::SceneObject& player) const {
  const HealthSystem* h = player.getComponent<HealthSystem>();
  return !h || !h->isDead();
}

void HealthPickup::AddHealthToPlayer(kb::SceneObject* player) {
  if (!player || taken()) return;
  if (HealthSystem* h = player->getComponent<HealthSystem>()) {
    // The same clamped raise and update event, through the health system so the trace sees the heal.
    h->AddHealth(RestoreHP);
  } else {
    kb::logError("no health system found on GameObject '" + player->name() + "'.");
  }
  GameLinks::PlaySFXAtPosition(pickupSFX, transform().position());
  consume();
}

void HealthPickup::updatePlayer() {
  HealthPickup* p = instance.get();
  if (!p) return;
  p->refreshPlayers();
  p->logPlayers();
}
