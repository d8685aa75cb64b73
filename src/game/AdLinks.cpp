/*
 * Each wrapper tests its slot before calling it, because invoking an empty std::function throws;
 * an empty slot is reported instead, and the two bool wrappers then answer false.
 */
#include "game/AdLinks.h"

#include "platform/core/MissingLink.h"

void AdLinks::ShowNormalAd() {
  if (!showNormalAd) return kb::reportMissingLink("AdLinks::showNormalAd", "no interstitial is requested");
  showNormalAd();
}

bool AdLinks::CheckRewardedAd() {
  if (!checkRewardedAd) {
    kb::reportMissingLink("AdLinks::checkRewardedAd", "no rewarded video counts as ready");
    return false;
  }
  return checkRewardedAd();
}

bool AdLinks::ShowRewardVideo() {
  if (!showRewardVideo) {
    kb::reportMissingLink("AdLinks::showRewardVideo", "no rewarded video is shown");
    return false;
  }
  return showRewardVideo();
}
