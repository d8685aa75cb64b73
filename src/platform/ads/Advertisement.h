#pragma once
// Advertisement: the process's one ad provider. The house provider is the default; a build with a
// network SDK sets its own provider at start-up (see docs/ADS.md).

#include <memory>

#include "platform/ads/AdProvider.h"

namespace kb {

class HouseAds;

class Advertisement {
 public:
  static AdProvider& provider();
  /// Replaces the provider and returns the previous one (nullptr puts a fresh house provider back).
  static std::unique_ptr<AdProvider> setProvider(std::unique_ptr<AdProvider> provider);
  /// The active provider as the house provider; nullptr when another one is installed.
  static HouseAds* house();
};

}  // namespace kb
