#include "world/DiamondPickup.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "combat/GameLinks.h"
#include "game/An_Diamond.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(DiamondPickup, "DiamondPickup")

void DiamondPickup::describe(kb::TypeBuilder<DiamondPickup>& t) {
  t.field("DiamondGain", &DiamondPickup::DiamondGain).field("pickupSFX", &DiamondPickup::pickupSFX);
  t.op("AddDiamond", &DiamondPickup::AddDiamond);
}

void DiamondPickup::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void DiamondPickup::onLateFrame() {
  // The first player in range takes it; a second arriving in the same frame finds it gone.
  if (firstPlayerInRange()) AddDiamond();
}

void DiamondPickup::AddDiamond() {
  if (taken()) return;
  // A stored balance near the top of the int range saturates instead of wrapping.
  const std::int64_t sum = static_cast<std::int64_t>(GLOBAL_VALUE::Diamond()) + DiamondGain;
  GLOBAL_VALUE::Diamond(static_cast<int>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
  // The scene's wallet label, when it shows one, follows the stored balance.
  if (An_Diamond* wallet = world().findComponent<An_Diamond>()) wallet->invoke<&An_Diamond::Update_Diamond>();
  GameLinks::PlaySFXAtPosition(pickupSFX, transform().position());
  consume();
}
