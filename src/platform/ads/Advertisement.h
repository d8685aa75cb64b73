#pragma once
// Advertisement: the process's one ad provider. The house provider is the default; a build with a
// network SDK sets its own provider at start-up (see docs/ADS.md).

#include <memory>

#include "platform/ads/AdProvider.h"

namespace kb {

class HouseAds;
class World;

class Advertisement {
 public:
  static AdProvider& provider();
  /// Replaces the provider and returns the previous one (nullptr puts a fresh house provider back).
  static std::unique_ptr<AdProvider> setProvider(std::unique_ptr<AdProvider> provider);
  /// The active provider as the house provider; nullptr when another one is installed.
  static HouseAds* house();

  /// True while a full-screen ad (interstitial or rewarded video) covers the game.
  static bool fullScreenShowing() { return provider().fullScreenShowing(); }

  /// What a full-screen ad does to the game while it is up, as a network's own screen does when it
  /// takes a phone's app over: `world` is held (World::setHeld: game time stands still, a scene
  /// change waits) and the keys and pads are the ad's (Input::takeKeys). A provider calls it with
  /// true as the ad opens and with false as it ends, before telling the listeners.
  static void takeOver(World& world, bool on);
};

}  // namespace kb
