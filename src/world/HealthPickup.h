#pragma once
// HealthPickup: a floor item that heals the first player who comes closer than its range, and is
// consumed then, even when that player is at full health.

#include <string>

#include "world/PickupBase.h"

class HealthPickup : public PickupBase {
  KB_COMPONENT(HealthPickup, PickupBase)
 public:
  /// The most recently created health pickup (absent once destroyed).
  static inline kb::Ref<HealthPickup> instance;

  int RestoreHP = 1;
  std::string pickupSFX;  ///< played at the pickup; empty plays none

  void onCreate() override { instance = this; }
  void onDestroy() override;
  void onLateFrame() override;

  /// Heals `player` by RestoreHP (up to its maximum) and consumes the pickup.
  void AddHealthToPlayer(kb::SceneObject* player);
  /// Refreshes the players of `instance` and logs them (the revive calls it).
  static void updatePlayer();

 protected:
  /// A dead fighter lying on the item does not take it: it would heal a body, and the fighter revived
  /// later would find it gone.
  bool takes(const kb::SceneObject& player) const override;
};
