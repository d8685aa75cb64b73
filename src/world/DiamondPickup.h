#pragma once
// DiamondPickup: a floor item that adds DiamondGain to the stored diamond balance when the first
// player comes closer than its range, and is consumed then.

#include <string>

#include "world/PickupBase.h"

class DiamondPickup : public PickupBase {
  KB_COMPONENT(DiamondPickup, PickupBase)
 public:
  /// The most recently created diamond pickup (absent once destroyed).
  static inline kb::Ref<DiamondPickup> instance;

  int DiamondGain = 2;
  std::string pickupSFX;  ///< played at the pickup; empty plays none

  void onCreate() override { instance = this; }
  void onDestroy() override;
  void onLateFrame() override;

  /// Credits the diamonds, refreshes the scene's wallet when there is one, and consumes the pickup.
  void AddDiamond();
};
