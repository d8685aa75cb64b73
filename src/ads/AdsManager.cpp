#include "ads/AdsManager.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "audio/SoundManager.h"
#include "game/AdLinks.h"
#include "game/An_Diamond.h"
#include "game/Constants.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "game/Revive_Manager.h"
#include "platform/ads/Advertisement.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/SettingsFile.h"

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

kb::Routine AdsManager::RewardDispatch() {
  // Real seconds after the ad has closed: the reward of a video watched while the game stands still
  // (a pause, a revive offer that stops the time) still arrives, and the wait is the same either way.
  co_await kb::realSeconds(kRewardDelay);
  if (m_pending <= 0) co_return;
  --m_pending;
  GrantReward(GLOBAL_VALUE::RewardChoose());
}

void AdsManager::UnlockShopFighter(const std::string& button) {
  // The shop may be hidden by now (CONTINUE pressed during the wait) or gone (a level loaded): the
  // button is looked for among hidden objects too, and without one the fighter it stands for is stored
  // as bought from the game data, so a watched video never unlocks nothing.
  const kb::TypeInfo* portrait = kb::TypeRegistry::find("UICharSelectionPortrait");
  if (portrait && !button.empty()) {
    for (kb::SceneObject* root : world().rootObjects()) {
      std::vector<kb::Component*> found;
      root->collectInChildren(*portrait, true, found);
      for (kb::Component* c : found)
        if (c->object().name() == button && c->invoke("Unclock_me")) return;
    }
  }
  const std::string fighter = shopFighterOfButton(button);
  if (fighter.empty()) {
    kb::logWarning("AdsManager: no shop fighter button {} to unlock; nothing granted",
                   kb::settingsKeyForLog(button));
    return;
  }
  GLOBAL_VALUE::Bought(fighter);
  kb::logInfo("AdsManager: the shop is not open; fighter '{}' of button '{}' stored as bought", fighter,
              button);
  if (SoundManager* s = SoundManager::instance.get()) s->soundPurchase();
}

std::string AdsManager::shopFighterOfButton(const std::string& button) {
  // The screen manager names the shop's buttons after their index in the variant's shop list.
  constexpr std::string_view kPrefix = "btnChar";
  if (button.size() <= kPrefix.size() || button.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  int index = 0;
  const char* first = button.data() + kPrefix.size();
  const char* last = button.data() + button.size();
  const auto [end, error] = std::from_chars(first, last, index);
  if (error != std::errc() || end != last || index < 0) return {};
  const std::shared_ptr<LevelData> data = kb::Content::of(world()).loadData<LevelData>("LevelData");
  const CharacterData* c = data ? data->shopCharacter(index) : nullptr;
  return c ? c->prefabName() : std::string();
}

void AdsManager::GrantReward(int code) {
  world().trace().publish("rewardGranted", code);
  switch (code) {
    case GLOBAL_VALUE::kRewardRevive:
      if (Revive_Manager* r = Revive_Manager::instance.get())
        r->ProgressRevive_After_ViewAds();
      else
        kb::logWarning(
            "AdsManager: a revive was earned but this scene has no revive manager; nothing granted");
      return;
    case GLOBAL_VALUE::kRewardUnlockFighter:
      UnlockShopFighter(GLOBAL_VALUE::currentCharName_shop());
      return;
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
