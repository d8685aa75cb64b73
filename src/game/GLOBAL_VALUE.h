#pragma once
// Every settings-store key the game uses. Each accessor is one store access: nothing is cached, so a
// value written anywhere (or by a previous run) is what the next read returns.

#include <string>
#include <string_view>

class GLOBAL_VALUE {
 public:
  /// Reward codes of RewardChoose.
  static constexpr int kRewardRevive = 0;
  static constexpr int kRewardUnlockFighter = 1;
  static constexpr int kRewardDiamonds = 2;

  /// Diamonds granted by one rewarded video of reward code 2.
  static inline int DiamondReward = 10;

  /// "Diamond": the diamond balance (0 when absent).
  static int Diamond();
  static void Diamond(int value);
  /// "levelReach": highest level unlocked (1 when absent).
  static int levelReach();
  static void levelReach(int value);
  /// "currentLevel": the level being played or chosen next (1 when absent).
  static int currentLevel();
  static void currentLevel(int value);
  /// "volumeMusic": 0..1 (0.5 when absent).
  static float Volume_Music();
  static void Volume_Music(float value);
  /// "volumeVoice": 0..1 (1.0 when absent).
  static float Volume_Voice();
  static void Volume_Voice(float value);
  /// "RewardChoose": what the next completed rewarded video grants (0 when absent).
  static int RewardChoose();
  static void RewardChoose(int value);
  /// "adsEnabled": 0 turns every ad off (1 when absent).
  static bool adsEnabled();
  /// "currentCharName_shop": object name of the shop button being bought ("" when absent).
  static std::string currentCharName_shop();
  static void currentCharName_shop(std::string_view value);
  /// True exactly when "bought" + item holds 1; any other value, or none, is not owned.
  static bool isBought(std::string_view item);
  /// Stores 1 under "bought" + item.
  static void Bought(std::string_view item);

  /// A purchase: spends `price` diamonds and stores item as bought, in one store write (both land
  /// or neither). False, with nothing spent, when the balance is short, the price is negative, or
  /// the write fails.
  static bool BuyWithDiamonds(std::string_view item, int price);
  /// A won level's progress: "currentLevel" becomes `next` and "levelReach" at least `next`, in one
  /// store write. False when the write fails; the run goes on from the new values all the same (the
  /// next level reads them), and they reach the disk together with the next write that succeeds.
  static bool StoreProgress(int next);
};
