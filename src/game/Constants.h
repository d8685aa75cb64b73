#pragma once
// Process-wide tuning that is not persisted: the pacing of interstitial advertisements.

#include <string>

#include "platform/core/TypeInfo.h"

class Constants {
 public:
  KB_RECORD(Constants)

  static inline bool isShareGame = false;
  /// Least gap, in game seconds, between two interstitials.
  static inline float TimeToShowAds = 50.0f;
  /// Game time at which the last interstitial was requested.
  static inline float TimeLast_Ads = 0.0f;

  /// Rating link for the other mobile platform (a setting; no behaviour reads it).
  std::string IOS_urlRate = "https://apps.apple.com/app/kerbside/id0000000000?action=write-review";
  bool BannerInTop = false;

  /// Puts the statics back to their start-of-process values (tests).
  static void reset();
};
