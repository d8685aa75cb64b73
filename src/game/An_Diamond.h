#pragma once
// An_Diamond: a diamond wallet display. The balance itself lives only in the settings store; every
// wallet's change starts from the stored value, so diamonds collected meanwhile (the pickup writes the
// store directly) or added through another wallet are never lost, and several wallets in one scene
// never apply a reward more than once.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiText;
class World;
}  // namespace kb

class An_Diamond : public kb::Behaviour {
  KB_COMPONENT(An_Diamond, kb::Behaviour)
 public:
  /// The most recently created wallet (kept when it goes away; reads as absent then).
  static kb::Ref<An_Diamond> instance;

  /// The balance label.
  kb::Ref<kb::UiText> txtDiamond;
  /// This wallet's view of the balance, as last read or written.
  int diamond = 0;

  /// Adds `amount` (negative to spend) to the stored balance and refreshes every wallet's label.
  /// A change that would take the balance below 0 is refused (logged) and changes nothing; false then.
  bool Add_Diamond(int amount);
  /// Refreshes the label from the stored balance.
  void Update_Diamond();
  /// More diamonds for a video: reward code 2, then the video (AdLinks). Without an ad controller
  /// (no AdLinks slot) nothing happens.
  void btn_AddDiamon_Reward();
  /// The victory screen's offer: hidden once taken, then as btn_AddDiamon_Reward.
  void btn_AddDiamon_Reward_Victory();

  /// One completed video of reward code 2: adds `amount` to the stored balance once, whatever the
  /// number of wallets, and refreshes each of them.
  static void GrantReward(kb::World& world, int amount);
  /// Spends `price` (>= 0) from the stored balance; false, and nothing spent, when it is short.
  static bool TrySpend(kb::World& world, int price);
  /// Refreshes every wallet of the world from the stored balance.
  static void RefreshAll(kb::World& world);
  /// ": 25" for 25.
  static std::string labelFor(int balance);

  void onCreate() override;
  void onEnable() override;
  void onFirstFrame() override;

 private:
  void show(int balance);
  void requestVideo();
};
