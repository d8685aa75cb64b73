/*
 * Registers the two per-instance settings for reflection and restores the statics, which reset()
 * has to list individually.
 */
#include "game/Constants.h"

#include "platform/core/Reflect.h"

KB_DEFINE_RECORD(Constants, "Constants")
void Constants::describe(kb::TypeBuilder<Constants>& t) {
  t.field("IOS_urlRate", &Constants::IOS_urlRate).field("BannerInTop", &Constants::BannerInTop);
}

void Constants::reset() {
  isShareGame = false;
  TimeToShowAds = 50.0f;
  TimeLast_Ads = 0.0f;
}
