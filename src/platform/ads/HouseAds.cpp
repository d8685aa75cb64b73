/*
 * Serves ads without a network by building HouseAdView objects in the current world. show checks
 * the state and readiness, creates the view and reports the start; the view later calls
 * finishShow, which frees the slot and passes the result on. One full-screen ad can be up at a
 * time, while the banner is a separate object that is reused. Readiness and results come from the
 * settings store unless overridden by setReady or setResult. initialize must run first, or isReady
 * stays false and show is refused.
 */
#include "platform/ads/HouseAds.h"

#include <algorithm>

#include "platform/ads/HouseAdView.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

namespace kb {

namespace {
// Reserved placement name whose override applies to every placement without an entry of its own.
constexpr const char* kAll = "all";
// substr shortens the length to what is there, so a text shorter than the prefix simply compares
// unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
}  // namespace

// The kind follows from the start of the name, case-sensitively: "RewardedX" is a rewarded video,
// while "rewardedX" falls through to interstitial.
HouseAdKind HouseAds::kindOf(std::string_view placement) {
  if (startsWith(placement, "Banner")) return HouseAdKind::Banner;
  if (startsWith(placement, "Rewarded")) return HouseAdKind::Rewarded;
  return HouseAdKind::Interstitial;
}

std::optional<HouseAdResult> HouseAds::parseResult(std::string_view text) {
  if (text == "viewer") return HouseAdResult::Viewer;
  if (text == "finished") return HouseAdResult::Finished;
  if (text == "skipped") return HouseAdResult::Skipped;
  if (text == "failed") return HouseAdResult::Failed;
  return std::nullopt;
}

World* HouseAds::world() { return World::current(); }

void HouseAds::initialize(std::string gameId, bool testMode) {
  m_gameId = std::move(gameId);
  m_testMode = testMode;
  m_initialized = true;
  logInfo("HouseAds: initialised (game id '{}', test mode {})", m_gameId, testMode);
}

void HouseAds::addListener(AdListener& listener) {
  if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end())
    m_listeners.push_back(&listener);
}

void HouseAds::removeListener(AdListener& listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), &listener), m_listeners.end());
}

void HouseAds::setReady(std::string_view placement, bool ready) {
  // Setting "all" drops the single entries, so it takes effect everywhere. An entry set for one
  // placement afterwards is an exception to it again.
  if (placement == kAll) m_ready.clear();
  m_ready[std::string(placement)] = ready;
}

void HouseAds::setResult(std::string_view placement, HouseAdResult result) {
  if (placement == kAll) m_result.clear();
  m_result[std::string(placement)] = result;
}

void HouseAds::clearOverrides() {
  m_ready.clear();
  m_result.clear();
  m_headlessInterstitials.reset();
  // Forgetting who was announced lets onAdReady be sent again for each placement.
  m_toldReady.clear();
}

bool HouseAds::isReady(std::string_view placement) {
  if (!m_initialized) return false;
  World* w = world();
  if (!w) return false;
  // Headless runs get no interstitials unless the override or the stored setting allows them,
  // since nobody is there to press the close button. Rewarded placements are not held back.
  if (kindOf(placement) == HouseAdKind::Interstitial && w->config().headless) {
    const bool allowed = m_headlessInterstitials.value_or(
        SettingsStore::shared().getInt("houseAdsHeadlessInterstitials", 0) == 1);
    if (!allowed) return false;
  }
  // Later lines win: the stored setting (ready by default), then the "all" override, then the
  // placement's own.
  bool ready = SettingsStore::shared().getInt("houseAdsReady", 1) != 0;
  if (auto it = m_ready.find(kAll); it != m_ready.end()) ready = it->second;
  if (auto it = m_ready.find(placement); it != m_ready.end()) ready = it->second;
  if (ready) notifyReadyOnce(placement);
  return ready;
}

void HouseAds::notifyReadyOnce(std::string_view placement) {
  if (std::find(m_toldReady.begin(), m_toldReady.end(), placement) != m_toldReady.end()) return;
  m_toldReady.emplace_back(placement);
  // Iterates over a copy, because a callback may add or remove listeners and would otherwise
  // invalidate the loop.
  const std::vector<AdListener*> listeners = m_listeners;
  for (AdListener* l : listeners) l->onAdReady(placement);
}

HouseAdResult HouseAds::resultFor(std::string_view placement) const {
  // An unknown word in the settings falls back to Viewer, which leaves the ending to the player
  // and the timer.
  HouseAdResult r = parseResult(SettingsStore::shared().getString("houseAdsResult", "viewer"))
                        .value_or(HouseAdResult::Viewer);
  if (auto it = m_result.find(kAll); it != m_result.end()) r = it->second;
  if (auto it = m_result.find(placement); it != m_result.end()) r = it->second;
  return r;
}

SceneObject* HouseAds::showing() const { return m_view.get(); }
SceneObject* HouseAds::banner() const { return m_banner.get(); }
bool HouseAds::bannerVisible() const { return m_banner && m_banner->activeSelf(); }

void HouseAds::show(std::string_view placement) {
  const std::vector<AdListener*> listeners = m_listeners;
  World* w = world();
  const HouseAdKind kind = kindOf(placement);
  auto refuse = [&](std::string_view why) {
    logWarning("HouseAds: '{}' not shown: {}", placement, why);
    for (AdListener* l : listeners) l->onAdError(why);
  };
  if (!w || !m_initialized) return refuse("the provider is not initialised");
  if (kind == HouseAdKind::Banner) return refuse("a banner placement is shown with showBanner");
  // finishShow clears m_view, so this refuses only while an ad is still running.
  if (m_view) return refuse("another ad is on screen");
  // This may send onAdReady first if the placement has not been announced yet.
  if (!isReady(placement)) return refuse("no ad is ready for this placement");
  SceneObject& o = w->createObject("HouseAd " + std::string(placement));
  // Without this, a scene load during the ad would remove it and no result would be reported.
  w->keepAcrossLoads(o);
  auto* view = o.addComponent<HouseAdView>();
  view->build(*this, kind, std::string(placement), resultFor(placement));
  // Stored before the listeners are called, so showing() already returns the ad inside
  // onAdStarted.
  m_view = &o;
  ++m_shown[static_cast<int>(kind)];
  w->trace().publish("adShown", std::string(placement));
  for (AdListener* l : listeners) l->onAdStarted(placement);
}

void HouseAds::finishShow(const std::string& placement, AdShowResult result) {
  if (World* w = world()) w->trace().publish("adFinished", placement + " " + adShowResultName(result));
  // Cleared before the callbacks, so a listener may show the next ad from onAdFinished without
  // being refused.
  m_view.reset();
  const std::vector<AdListener*> listeners = m_listeners;
  for (AdListener* l : listeners) l->onAdFinished(placement, result);
}

bool HouseAds::pressClose() {
  SceneObject* o = m_view.get();
  HouseAdView* v = o ? o->getComponent<HouseAdView>() : nullptr;
  return v && v->pressClose();
}

void HouseAds::showBanner(std::string_view placement) {
  World* w = world();
  if (!w || !m_initialized) return;
  // The banner is built on the first call and counted once; later calls only make the same object
  // visible again.
  if (!m_banner) {
    SceneObject& o = w->createObject("HouseBanner");
    w->keepAcrossLoads(o);
    o.addComponent<HouseAdView>()->build(*this, HouseAdKind::Banner, std::string(placement),
                                         HouseAdResult::Viewer, m_bannerPosition);
    m_banner = &o;
    ++m_shown[static_cast<int>(HouseAdKind::Banner)];
  }
  m_banner->setActive(true);
}

void HouseAds::hideBanner() {
  // Only deactivates the object, so the next showBanner need not build it again.
  if (SceneObject* b = m_banner.get()) b->setActive(false);
}

}  // namespace kb
