#pragma once
// WeaponPickup: a weapon lying on the floor. It tells a player who walks into range that it is offered
// ("ItemInRange", and "ItemOutOfRange" when the player walks off); the player's pick-up move sends it
// "OnPickup" and the weapon record passes to the player's hand.

#include <string>

#include "player/Weapon.h"
#include "world/PickupBase.h"

class WeaponPickup : public PickupBase {
  KB_COMPONENT(WeaponPickup, PickupBase)
 public:
  /// The most recently created weapon pickup (absent once destroyed).
  static inline kb::Ref<WeaponPickup> instance;

  Weapon weapon;    ///< handed to the player
  std::string SFX;  ///< played when the weapon is taken
  /// The player last told the item is in range.
  kb::Ref<kb::SceneObject> playerinRange;

  void onCreate() override { instance = this; }
  void onDestroy() override;
  void onLateFrame() override { Check_Nearby_Player_To_Pickup(); }

  /// Announces the item to a player walking into range and withdraws it when that player walks off.
  void Check_Nearby_Player_To_Pickup();
  /// The named message "OnPickup" from a player's pick-up move.
  void OnPickup(kb::SceneObject* player);
  /// Hands the weapon to the player's combat behaviour.
  void GiveWeaponToPlayer(kb::SceneObject* player);
  /// Refreshes the players of `instance` and logs them (the revive calls it).
  static void updatePlayer();
};
