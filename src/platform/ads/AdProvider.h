#pragma once
// AdProvider: what the game needs from an advertising network, and AdListener, the callbacks it gets
// back. The built-in provider (HouseAds) draws its own ads; a network SDK is a second provider behind
// the same calls, installed with Advertisement::setProvider before the first level starts.

#include <string>
#include <string_view>

namespace kb {

/// How a shown ad ended.
enum class AdShowResult { Failed, Skipped, Finished };
enum class BannerPosition { BottomCenter, TopCenter };

const char* adShowResultName(AdShowResult result);

/// Callbacks of a provider. A provider calls them on the game's thread, never from inside a call the
/// listener made to it, except `onAdReady`, which may come from `isReady`.
class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void onAdReady(std::string_view placement) = 0;
  virtual void onAdStarted(std::string_view placement) = 0;
  virtual void onAdError(std::string_view message) = 0;
  /// Exactly once for every show that started.
  virtual void onAdFinished(std::string_view placement, AdShowResult result) = 0;
};

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  virtual void initialize(std::string gameId, bool testMode) = 0;
  virtual bool isInitialized() const = 0;
  /// Listeners are a set: adding one twice keeps one registration.
  virtual void addListener(AdListener& listener) = 0;
  virtual void removeListener(AdListener& listener) = 0;
  virtual bool isReady(std::string_view placement) = 0;
  /// Shows an interstitial or rewarded placement; the result arrives through onAdFinished. While it
  /// covers the screen the provider holds the game with Advertisement::takeOver.
  virtual void show(std::string_view placement) = 0;
  /// True while an interstitial or a rewarded video covers the game: from show() until just before
  /// its onAdFinished.
  virtual bool fullScreenShowing() const = 0;
  virtual void setBannerPosition(BannerPosition position) = 0;
  virtual void showBanner(std::string_view placement) = 0;
  /// Hides the banner and keeps it loaded.
  virtual void hideBanner() = 0;
};

}  // namespace kb
