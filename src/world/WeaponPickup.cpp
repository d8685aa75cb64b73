/*
 * Offers a floor weapon to one player at a time and hands it over when OnPickup arrives.
 * playerinRange remembers who was told, so entering and leaving are announced once each instead of
 * every frame. OnPickup does not measure the distance again; it relies on its caller for that.
 */
#include "world/WeaponPickup.h"

#include "combat/GameLinks.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "player/PlayerCombat.h"

KB_DEFINE_COMPONENT(WeaponPickup, "WeaponPickup")

void WeaponPickup::describe(kb::TypeBuilder<WeaponPickup>& t) {
  t.field("weapon", &WeaponPickup::weapon)
      .field("SFX", &WeaponPickup::SFX)
      .field("playerinRange", &WeaponPickup::playerinRange);
  t.op("OnPickup", &WeaponPickup::OnPickup).op("GiveWeaponToPlayer", &WeaponPickup::GiveWeaponToPlayer);
}

void WeaponPickup::onDestroy() {
  // A newer pickup may have taken over instance, and that one must stay registered.
  if (instance.get() == this) instance.reset();
}

void WeaponPickup::Check_Nearby_Player_To_Pickup() {
  if (taken()) return;
  refreshPlayers();
  for (const auto& p : Players) {
    kb::SceneObject* player = p.get();
    if (!player) continue;
    const float d = distanceTo(*player);
    // While somebody holds the offer, nobody else gets one. At exactly pickUpRange neither test
    // passes, so the state stays as it is.
    if (d < pickUpRange && !playerinRange) {
      playerinRange = player;
      player->sendMessage<&PlayerCombat::ItemInRange>(&object());
      return;
    }
    // Only the player that was told takes the offer back; another one far away says nothing about it.
    if (d > pickUpRange && playerinRange.get() == player) {
      player->sendMessage<&PlayerCombat::ItemOutOfRange>(&object());
      playerinRange.reset();
    }
  }
}

void WeaponPickup::OnPickup(kb::SceneObject* player) {
  if (!player || taken()) return;
  auto* combat = player->getComponent<PlayerCombat>();
  // Checked before the sound and the hand-over, so a failed pickup leaves the item available.
  if (!combat) {
    kb::logError("WeaponPickup: '" + player->name() + "' has no PlayerCombat; weapon '" + weapon.weaponName +
                 "' left on the floor");
    return;
  }
  GameLinks::PlaySFX(SFX);
  GiveWeaponToPlayer(player);
  consume();
  // Cleared directly because a taken item skips its range check and so would not send
  // ItemOutOfRange.
  combat->isItem_inRange = false;
}

void WeaponPickup::GiveWeaponToPlayer(kb::SceneObject* player) {
  if (auto* combat = player ? player->getComponent<PlayerCombat>() : nullptr) combat->equipWeapon(weapon);
}

void WeaponPickup::updatePlayer() {
  WeaponPickup* p = instance.get();
  if (!p) return;
  p->refreshPlayers();
  p->logPlayers();
}
