#pragma once
// AdsManager: the game's one link to the ad provider, alive for the whole run (the template
// "AdsControl"; a duplicate removes itself). It keeps a banner at the bottom centre, retried every
// second until one is ready; shows interstitials no more often than Constants::TimeToShowAds; shows
// rewarded videos on request and, when one is watched to the end, grants the reward stored beforehand
// under "RewardChoose" kRewardDelay real seconds after the video closed: 0 revives the fighter, 1
// unlocks the shop fighter of the button named by "currentCharName_shop", 2 adds diamonds. With the
// setting "adsEnabled" at 0 it shows nothing. While a full-screen ad is up the game is held
// (kb::Advertisement::takeOver); kb::Advertisement::fullScreenShowing() tells whether one is.
//
// The revive manager, the shop and the wallet are reached by their type names: they depend on this
// folder, not the other way round.

#include <string>
#include <string_view>

#include "platform/ads/AdProvider.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class AdsManager : public kb::Behaviour, public kb::AdListener {
  KB_COMPONENT(AdsManager, kb::Behaviour)
 public:
  static inline kb::Ref<AdsManager> instance;

  std::string gameId_Android;
  std::string gameId_Ios;
  std::string gameId = "1234567";
  std::string placementId_Banner_android = "Banner_Android";
  std::string placementId_Banner_ios = "Banner_iOS";
  std::string placementId_Inter_android = "Interstitial_Android";
  std::string placementId_Inter_ios = "Interstitial_iOS";
  std::string placementId_Reward_android = "Rewarded_Android";
  std::string placementId_Reward_ios = "Rewarded_iOS";
  bool isBannerShow = false;
  std::string placementId_Banner;
  std::string placementId_Inter;
  std::string placementId_Reward;
  /// Kept for content; the reward kind lives in the settings store.
  int ChooseReward = 0;

  void onCreate() override;
  void onFirstFrame() override;
  void onDestroy() override;

  /// Requests an interstitial, paced by Constants::TimeToShowAds.
  void ShowNormalAd();
  /// Shows a rewarded video when one is ready.
  void ShowRewardVideo();
  /// The same; true when the video started (a caller can fall back when it did not).
  bool showRewardVideo();
  bool CheckRewardedAd();
  void ShowBanner();
  void HideBanner();

  void onAdReady(std::string_view placement) override;
  void onAdStarted(std::string_view placement) override;
  void onAdError(std::string_view message) override;
  void onAdFinished(std::string_view placement, kb::AdShowResult result) override;

  /// Real seconds between a finished rewarded video and its reward.
  static constexpr float kRewardDelay = 0.9f;

  /// Grants the reward of `code` now (the dispatch's second step).
  void GrantReward(int code);
  /// Reward code 1: unlocks the fighter of the shop button named `button`, shown or hidden; with no
  /// such button in the world, stores the fighter the button stands for (by its index) as bought.
  void UnlockShopFighter(const std::string& button);
  /// Dispatches started and not yet granted.
  int pendingRewards() const { return m_pending; }

  static void reset() { instance.reset(); }

 private:
  kb::Routine BannerRoutine(float wait);
  kb::Routine RewardDispatch();
  bool enabled() const;
  void tellReviveVideoLost(kb::AdShowResult result);
  /// The purchase key of the fighter on shop button "btnChar<index>"; "" when none.
  std::string shopFighterOfButton(const std::string& button);

  bool m_duplicate = false;
  bool m_listening = false;
  int m_pending = 0;
};
