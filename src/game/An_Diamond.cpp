/*
 * Shows the diamond balance held by GLOBAL_VALUE and carries out changes to it. Earning and
 * spending write the stored value first and then call RefreshAll, which redraws each counter found
 * in the world; a counter's own `diamond` is just a copy of what it last showed. The reward
 * buttons credit nothing themselves: they note which reward was chosen and ask for a video.
 */
#include "game/An_Diamond.h"

#include <cstdint>
#include <limits>

#include "game/AdLinks.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiText.h"

kb::Ref<An_Diamond> An_Diamond::instance;

KB_DEFINE_COMPONENT(An_Diamond, "An_Diamond")
void An_Diamond::describe(kb::TypeBuilder<An_Diamond>& t) {
  t.field("txtDiamond", &An_Diamond::txtDiamond)
      .op("Add_Diamond", &An_Diamond::Add_Diamond)
      .op("Update_Diamond", &An_Diamond::Update_Diamond)
      .op("btn_AddDiamon_Reward", &An_Diamond::btn_AddDiamon_Reward)
      .op("btn_AddDiamon_Reward_Victory", &An_Diamond::btn_AddDiamon_Reward_Victory);
}

std::string An_Diamond::labelFor(int balance) { return ": " + std::to_string(balance); }

// With several counters in a scene, the one created last becomes the instance.
void An_Diamond::onCreate() { instance = this; }
void An_Diamond::onEnable() { show(GLOBAL_VALUE::Diamond()); }
void An_Diamond::onFirstFrame() { show(GLOBAL_VALUE::Diamond()); }

void An_Diamond::show(int balance) {
  diamond = balance;
  if (kb::UiText* t = txtDiamond.get()) t->setText(labelFor(balance));
}

// A negative amount spends. With 100 stored, -150 gives -50 and is refused; a sum above the int
// maximum is held at that maximum. The 64-bit sum is what lets both cases be seen before anything
// is stored.
bool An_Diamond::Add_Diamond(int amount) {
  const std::int64_t stored = GLOBAL_VALUE::Diamond();
  const std::int64_t next = stored + amount;
  if (next < 0) {
    kb::logWarning("An_Diamond: {} diamonds from a balance of {} refused; nothing spent",
                   -static_cast<std::int64_t>(amount), stored);
    show(static_cast<int>(stored));
    return false;
  }
  const int value =
      next > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(next);
  GLOBAL_VALUE::Diamond(value);
  RefreshAll(world());
  return true;
}

bool An_Diamond::TrySpend(kb::World& world, int price) {
  // A negative price would turn into a gain once negated below. A price of 0 succeeds.
  if (price < 0) return false;
  // Add_Diamond refuses an overdraft itself; the lines below make the same check for a scene
  // without a counter.
  if (An_Diamond* wallet = instance.get()) return wallet->Add_Diamond(-price);
  if (GLOBAL_VALUE::Diamond() < price) return false;
  GLOBAL_VALUE::Diamond(GLOBAL_VALUE::Diamond() - price);
  RefreshAll(world);
  return true;
}

void An_Diamond::Update_Diamond() { show(GLOBAL_VALUE::Diamond()); }

void An_Diamond::RefreshAll(kb::World& world) {
  const int balance = GLOBAL_VALUE::Diamond();
  for (An_Diamond* w : world.findComponents<An_Diamond>()) w->show(balance);
}

void An_Diamond::GrantReward(kb::World& world, int amount) {
  // Zero and negative amounts are ignored, so a reward cannot lower the balance.
  if (amount <= 0) return;
  const std::int64_t next = static_cast<std::int64_t>(GLOBAL_VALUE::Diamond()) + amount;
  GLOBAL_VALUE::Diamond(next > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                               : static_cast<int>(next));
  RefreshAll(world);
}

void An_Diamond::requestVideo() {
  // Set before the video is requested, so the choice is already in place when it starts. It stays
  // set even if no video does.
  GLOBAL_VALUE::RewardChoose(GLOBAL_VALUE::kRewardDiamonds);
  AdLinks::ShowRewardVideo();
}

void An_Diamond::btn_AddDiamon_Reward() {
  // Tested here because calling through an empty slot would be reported as a missing link.
  if (!AdLinks::showRewardVideo) {
    kb::logInfo("An_Diamond: no ad controller in this build; no video to offer");
    return;
  }
  requestVideo();
}

void An_Diamond::btn_AddDiamon_Reward_Victory() {
  if (!AdLinks::showRewardVideo) {
    kb::logInfo("An_Diamond: no ad controller in this build; no video to offer");
    return;
  }
  kb::SceneObject* offer = world().findObject("imgChoe_MoreDiamond");  // active objects only
  if (!offer) return;
  // Hidden before the request, so a second press no longer finds the offer. It stays hidden even
  // when no video starts.
  offer->setActive(false);
  requestVideo();
}
