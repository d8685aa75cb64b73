/*
 * Connects the game to the ad provider: it shows banners, interstitials and reward videos, and
 * turns a finished video into a reward. One live instance is shared through a static reference,
 * and game code reaches it through the AdLinks callbacks installed on creation. The first frame
 * registers the listener and starts the SDK, unless ads are turned off. A reward travels from
 * showRewardVideo through the provider to onAdFinished, which counts it and starts a delayed
 * dispatch to GrantReward. What is granted depends on the reward code held in GLOBAL_VALUE, not on
 * the video itself.
 */
#include "ads/AdsManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "audio/SoundManager.h"
#include "game/AdLinks.h"
#include "game/An_Diamond.h"
#include "game/Constants.h"
#include "game/GLOBAL_VALUE.h"
#include "game/Revive_Manager.h"
#include "platform/ads/Advertisement.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(AdsManager, "AdsManager")
void AdsManager::describe(kb::TypeBuilder<AdsManager>& t) {
  t.field("gameId_Android", &AdsManager::gameId_Android)
      .field("gameId_Ios", &AdsManager::gameId_Ios)
      .field("gameId", &AdsManager::gameId)
      .field("placementId_Banner_android", &AdsManager::placementId_Banner_android)
      .field("placementId_Banner_ios", &AdsManager::placementId_Banner_ios)
      .field("placementId_Inter_android", &AdsManager::placementId_Inter_android)
      .field("placementId_Inter_ios", &AdsManager::placementId_Inter_ios)
      .field("placementId_Reward_android", &AdsManager::placementId_Reward_android)
      .field("placementId_Reward_ios", &AdsManager::placementId_Reward_ios)
      .field("isBannerShow", &AdsManager::isBannerShow)
      .field("ChooseReward", &AdsManager::ChooseReward);
  // These can be invoked by name through reflection, so renaming one breaks whatever refers to it
  // by its string.
  t.op("ShowNormalAd", &AdsManager::ShowNormalAd)
      .op("ShowRewardVideo", &AdsManager::ShowRewardVideo)
      .op("ShowBanner", &AdsManager::ShowBanner)
      .op("HideBanner", &AdsManager::HideBanner)
      .op("GrantReward", &AdsManager::GrantReward);
}

namespace {
const char* trueFalse(bool b) { return b ? "True" : "False"; }
// Fetched anew on each use, so no provider reference is held between calls.
kb::AdProvider& sdk() { return kb::Advertisement::provider(); }
}  // namespace

bool AdsManager::enabled() const { return GLOBAL_VALUE::adsEnabled(); }

// The first manager wins. A later one marks itself as a duplicate and destroys its object, leaving
// the shared instance and the links untouched.
void AdsManager::onCreate() {
  if (instance && instance.get() != this) {
    m_duplicate = true;
    world().destroy(object());
  } else {
    instance = this;
    // The callbacks look the instance up when called instead of capturing this, so without a live
    // manager they do nothing or return false.
    AdLinks::showNormalAd = [] {
      if (AdsManager* m = instance.get()) m->ShowNormalAd();
    };
    AdLinks::checkRewardedAd = [] {
      AdsManager* m = instance.get();
      return m && m->CheckRewardedAd();
    };
    AdLinks::showRewardVideo = [] {
      AdsManager* m = instance.get();
      return m && m->showRewardVideo();
    };
  }
  kb::logInfo("AdsManager: ads initialised: {}", trueFalse(sdk().isInitialized()));
}

void AdsManager::onFirstFrame() {
  // Without this a duplicate that still reaches its first frame would take over instance and
  // register as a second listener.
  if (m_duplicate) return;
  instance = this;
  // Only an object without a parent is kept across scene loads here.
  if (object().transform().parent() == nullptr) world().keepAcrossLoads(object());
  // Returning here leaves m_listening false, so onDestroy has no listener to remove. The AdLinks
  // callbacks stay installed, but the methods that show ads check enabled() themselves.
  if (!enabled()) {
    kb::logInfo("AdsManager: ads are turned off (setting adsEnabled 0); no banner, interstitial or video");
    return;
  }
  // Registered before initialize, so notifications sent during start-up are not missed.
  sdk().addListener(*this);
  gameId = gameId_Android;
  placementId_Banner = placementId_Banner_android;
  placementId_Inter = placementId_Inter_android;
  placementId_Reward = placementId_Reward_android;
  sdk().initialize(gameId, false);
  m_listening = true;
  kb::logInfo("AdsManager: ads initialised: {}", trueFalse(sdk().isInitialized()));
  startRoutine(BannerRoutine(0.1f));
  // Setting the flag after starting the routine is fine, since the routine reads it only after its
  // 0.1 second wait.
  isBannerShow = true;
}

void AdsManager::onDestroy() {
  // The provider must not keep calling a component that is gone.
  if (m_listening) sdk().removeListener(*this);
  m_listening = false;
  // Only the owner clears the links; otherwise a duplicate's destruction would disconnect the live
  // manager.
  if (instance.get() == this) {
    instance.reset();
    AdLinks::clear();
  }
}

// Polls until the banner can be shown, with each failed attempt starting a new routine that waits
// one second. Started with 0.1, it checks at about 0.1, 1.1 and 2.1 seconds, so a banner ready at
// 1.5 appears at about 2.1.
kb::Routine AdsManager::BannerRoutine(float wait) {
  co_await kb::seconds(wait);
  // Tested after the wait, so a HideBanner call in the meantime also ends the polling.
  if (!isBannerShow || !enabled()) co_return;
  if (sdk().isReady(placementId_Banner)) {
    sdk().setBannerPosition(kb::BannerPosition::BottomCenter);
    sdk().showBanner(placementId_Banner);
  } else {
    startRoutine(BannerRoutine(1.0f));
  }
}

void AdsManager::ShowBanner() {
  if (!enabled()) return;
  startRoutine(BannerRoutine(0.1f));
  isBannerShow = true;
}

void AdsManager::HideBanner() {
  isBannerShow = false;
  sdk().hideBanner();
}

void AdsManager::ShowNormalAd() {
  if (!enabled()) return;
  const float now = static_cast<float>(world().clock().gameTime());
  // Limits how often interstitials appear. With an interval of 30 and the last attempt at 100, a
  // call at 129 is dropped and one at 130 goes ahead.
  if (now - Constants::TimeLast_Ads < Constants::TimeToShowAds) return;
  // Stamped before the readiness test, so an attempt that finds no ad also starts a new interval.
  Constants::TimeLast_Ads = now;
  if (sdk().isReady(placementId_Inter))
    sdk().show(placementId_Inter);
  else if (world().config().headless)
    // Headless runs get no interstitial unless a test asks for one: an empty placement is no fault there.
    kb::logInfo("Normal Ads not ready");
  else
    kb::logError("Normal Ads not ready");
}

// True means the video was requested, not that a reward was earned; that is decided in
// onAdFinished.
bool AdsManager::showRewardVideo() {
  if (enabled() && sdk().isReady(placementId_Reward)) {
    sdk().show(placementId_Reward);
    return true;
  }
  kb::logError("Reward ad is not ready");
  return false;
}

void AdsManager::ShowRewardVideo() { showRewardVideo(); }

bool AdsManager::CheckRewardedAd() { return enabled() && sdk().isReady(placementId_Reward); }

void AdsManager::onAdReady(std::string_view) { kb::logInfo("ADS IS READY!"); }
void AdsManager::onAdStarted(std::string_view) {}
void AdsManager::onAdError(std::string_view) {}

// Only a reward video that ran to its end earns anything. A reward video ending any other way is
// passed on to the revive check, while a finished interstitial needs no action.
void AdsManager::onAdFinished(std::string_view placement, kb::AdShowResult result) {
  if (result == kb::AdShowResult::Finished && placement == placementId_Reward) {
    // One dispatch per finished video: the provider reports each show once and this controller is
    // registered once, so the count below is the number of rewards owed.
    ++m_pending;
    startRoutine(RewardDispatch());
    return;
  }
  if (result == kb::AdShowResult::Failed) kb::logWarning("The ad did not finish due to an error");
  if (placement == placementId_Reward) tellReviveVideoLost(result);
}

void AdsManager::tellReviveVideoLost(kb::AdShowResult result) {
  // A video the revive panel asked for that ends without its reward: the panel is already gone, so
  // the revive manager has to hear of it, or the dead fighter would wait for ever.
  if (GLOBAL_VALUE::RewardChoose() != GLOBAL_VALUE::kRewardRevive) return;
  // Without a revive manager in the scene there is nobody to tell, and the loss is dropped.
  if (Revive_Manager* r = Revive_Manager::instance.get()) r->VideoNotFinished(kb::adShowResultName(result));
}

// Each routine takes one reward off the count: two finished videos raise m_pending to 2, and their
// two routines bring it back to 0. The reward code is read after the wait, so the choice in force
// at that moment is what gets granted.
kb::Routine AdsManager::RewardDispatch() {
  co_await kb::seconds(0.9f);
  if (m_pending <= 0) co_return;
  --m_pending;
  GrantReward(GLOBAL_VALUE::RewardChoose());
}

void AdsManager::GrantReward(int code) {
  // Published before the switch, so the trace also records codes that end up granting nothing.
  world().trace().publish("rewardGranted", code);
  switch (code) {
    case GLOBAL_VALUE::kRewardRevive:
      if (Revive_Manager* r = Revive_Manager::instance.get())
        r->ProgressRevive_After_ViewAds();
      else
        kb::logWarning(
            "AdsManager: a revive was earned but this scene has no revive manager; nothing granted");
      return;
    case GLOBAL_VALUE::kRewardUnlockFighter: {
      // The fighter's name doubles as the name of its shop button object. Button, type, component
      // and operation are each looked up at run time, and a miss at any step ends in the same
      // warning.
      const std::string name = GLOBAL_VALUE::currentCharName_shop();
      kb::SceneObject* button = name.empty() ? nullptr : world().findObject(name);
      const kb::TypeInfo* portrait = kb::TypeRegistry::find("UICharSelectionPortrait");
      kb::Component* c = button && portrait ? button->getComponent(*portrait) : nullptr;
      // The string must match the operation's registered name exactly, odd spelling included.
      if (!c || !c->invoke("Unclock_me"))
        kb::logWarning("AdsManager: no shop fighter button '{}' to unlock; nothing granted", name);
      return;
    }
    case GLOBAL_VALUE::kRewardDiamonds: {
      // Once into the stored balance, then every wallet's label: adding through each wallet would
      // grant the reward once per wallet on screen.
      An_Diamond::GrantReward(world(), GLOBAL_VALUE::DiamondReward);
      if (SoundManager* s = SoundManager::instance.get()) s->soundGunEmpty();
      return;
    }
    default:
      kb::logInfo("AdsManager: reward code {} grants nothing", code);
  }
}
