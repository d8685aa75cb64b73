/*
 * Holds the process's ad provider in a function-local static and creates a HouseAds when someone
 * first asks for one and the slot is empty. takeOver() switches the world's hold and the input's
 * ownership together, so both change with the same flag.
 */
#include "platform/ads/Advertisement.h"

#include "platform/ads/HouseAds.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace kb {

namespace {
std::unique_ptr<AdProvider>& slot() {
  static std::unique_ptr<AdProvider> p;
  return p;
}
}  // namespace

const char* adShowResultName(AdShowResult result) {
  switch (result) {
    case AdShowResult::Failed:
      return "failed";
    case AdShowResult::Skipped:
      return "skipped";
    case AdShowResult::Finished:
      return "finished";
  }
  return "failed";
}

AdProvider& Advertisement::provider() {
  if (!slot()) slot() = std::make_unique<HouseAds>();
  return *slot();
}

// The returned pointer is null when no provider had been created or set yet.
std::unique_ptr<AdProvider> Advertisement::setProvider(std::unique_ptr<AdProvider> provider) {
  std::unique_ptr<AdProvider> old = std::move(slot());
  slot() = provider ? std::move(provider) : std::make_unique<HouseAds>();
  return old;
}

HouseAds* Advertisement::house() { return dynamic_cast<HouseAds*>(&provider()); }

void Advertisement::takeOver(World& world, bool on) {
  world.setHeld(on);
  Input::instance().takeKeys(on);
  world.trace().publish("gameHeld", on);
}

}  // namespace kb
