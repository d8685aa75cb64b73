#pragma once
// HouseAds: the built-in provider. Its ads are the game's own panels, drawn by HouseAdView over the
// current world: a banner at the bottom centre, a full-screen interstitial whose close button appears
// after a short delay, and a rewarded "video" (an animated panel with a countdown, watched to the end
// or skipped).
//
// A placement's kind comes from its name: one starting with "Banner" is a banner, with "Rewarded" a
// rewarded video, anything else an interstitial.
//
// Tests, scripts and the bot drive every path:
//   - readiness: the setting "houseAdsReady" (int, 1 when absent; 0 = no ad has fill), or setReady()
//     for one placement or all ("ads ready <placement|all> on|off" in a script), which wins over it;
//   - results: the setting "houseAdsResult" (text: "viewer" when absent, the player decides; or
//     "finished", "skipped", "failed", which end every show at once that way), or setResult()
//     ("ads result <placement|all> viewer|finished|skipped|failed");
//   - interstitials are never ready in a headless world unless the setting
//     "houseAdsHeadlessInterstitials" is 1 or allowHeadlessInterstitials() was called
//     ("ads headless-interstitials on|off").

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdProvider.h"
#include "platform/core/Ref.h"

namespace kb {

class SceneObject;
class World;

enum class HouseAdKind { Banner, Interstitial, Rewarded };
/// How a house ad ends: by the viewer, or at once with a fixed result.
enum class HouseAdResult { Viewer, Finished, Skipped, Failed };

class HouseAds final : public AdProvider {
 public:
  static HouseAdKind kindOf(std::string_view placement);
  /// Parses "viewer", "finished", "skipped", "failed".
  static std::optional<HouseAdResult> parseResult(std::string_view text);

  void initialize(std::string gameId, bool testMode) override;
  bool isInitialized() const override { return m_initialized; }
  void addListener(AdListener& listener) override;
  void removeListener(AdListener& listener) override;
  bool isReady(std::string_view placement) override;
  void show(std::string_view placement) override;
  bool fullScreenShowing() const override { return showing() != nullptr; }
  void setBannerPosition(BannerPosition position) override { m_bannerPosition = position; }
  void showBanner(std::string_view placement) override;
  void hideBanner() override;

  /// `placement` "all" sets every placement; an override wins over the settings.
  void setReady(std::string_view placement, bool ready);
  void setResult(std::string_view placement, HouseAdResult result);
  void allowHeadlessInterstitials(bool allow) { m_headlessInterstitials = allow; }
  /// Drops every override (tests).
  void clearOverrides();

  /// The full-screen ad being shown, if any (its view object).
  SceneObject* showing() const;
  SceneObject* banner() const;
  bool bannerVisible() const;
  BannerPosition bannerPosition() const { return m_bannerPosition; }
  const std::string& gameId() const { return m_gameId; }
  bool testMode() const { return m_testMode; }
  /// Shows started, by kind (for tests and the trace).
  int shownCount(HouseAdKind kind) const { return m_shown[static_cast<int>(kind)]; }

  /// Presses the visible close or skip control of the shown ad; false when there is none yet.
  bool pressClose();

  /// Called once by the view when a show ends.
  void finishShow(const std::string& placement, AdShowResult result);

 private:
  HouseAdResult resultFor(std::string_view placement) const;
  void notifyReadyOnce(std::string_view placement);
  static World* world();

  bool m_initialized = false;
  bool m_testMode = false;
  std::string m_gameId;
  std::vector<AdListener*> m_listeners;
  std::map<std::string, bool, std::less<>> m_ready;
  std::map<std::string, HouseAdResult, std::less<>> m_result;
  std::vector<std::string> m_toldReady;
  std::optional<bool> m_headlessInterstitials;
  BannerPosition m_bannerPosition = BannerPosition::BottomCenter;
  Ref<SceneObject> m_view;
  Ref<SceneObject> m_banner;
  int m_shown[3] = {0, 0, 0};
};

}  // namespace kb
