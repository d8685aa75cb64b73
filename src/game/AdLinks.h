#pragma once
// How the level flow reaches the ad controller (src/ads/, which depends on this folder and installs
// these slots while it lives). An empty slot is an unwired run: reported through kb::reportMissingLink
// (one error line in the game, a failed test under the harness), and the step goes on as if no ad
// were ready.

#include <functional>

struct AdLinks {
  /// A paced interstitial request.
  static inline std::function<void()> showNormalAd;
  /// True when a rewarded video is ready.
  static inline std::function<bool()> checkRewardedAd;
  /// Shows a rewarded video; true when it started.
  static inline std::function<bool()> showRewardVideo;

  static void ShowNormalAd();
  static bool CheckRewardedAd();
  static bool ShowRewardVideo();

  static void clear() {
    showNormalAd = nullptr;
    checkRewardedAd = nullptr;
    showRewardVideo = nullptr;
  }
};
