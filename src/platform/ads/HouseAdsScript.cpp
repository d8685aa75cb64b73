/*
 * Turns script lines whose first word is ads into calls on the house ad provider. Two handlers
 * share one parser: the first passes the active provider so that a command takes effect, the
 * second passes null so that the command is only checked for form. Both return true with handled
 * untouched for commands of other kinds. An error comes back as false plus a message.
 */
#include "platform/ads/HouseAdsScript.h"

#include <sstream>
#include <vector>

#include "platform/ads/Advertisement.h"
#include "platform/ads/HouseAds.h"
#include "platform/app/Script.h"
#include "platform/core/Log.h"

namespace kb {

namespace {
std::vector<std::string> words(std::string_view s) {
  std::istringstream in{std::string(s)};
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}
bool onOff(const std::string& w, bool& value) {
  if (w == "on")
    value = true;
  else if (w == "off")
    value = false;
  else
    return false;
  return true;
}
// Compares the whole first word, so "ads close" matches and "adsx" does not. Without a blank,
// find_first_of gives npos and substr keeps the full text.
bool isAds(std::string_view command) { return command.substr(0, command.find_first_of(" \t")) == "ads"; }
}  // namespace

bool runAdsCommand(std::string_view command, HouseAds* ads, std::string& error) {
  const std::vector<std::string> w = words(command);
  // A bare "ads" leaves the verb empty, which falls through every branch to the usage error.
  const std::string verb = w.size() > 1 ? w[1] : "";
  if (verb == "ready" && w.size() == 4) {
    bool on = false;
    if (!onOff(w[3], on)) return error = "ads ready: expected on or off", false;
    if (ads) ads->setReady(w[2], on);
    return true;
  }
  if (verb == "result" && w.size() == 4) {
    const auto r = HouseAds::parseResult(w[3]);
    if (!r) return error = "ads result: expected viewer, finished, skipped or failed", false;
    if (ads) ads->setResult(w[2], *r);
    return true;
  }
  if (verb == "headless-interstitials" && w.size() == 3) {
    bool on = false;
    if (!onOff(w[2], on)) return error = "ads headless-interstitials: expected on or off", false;
    if (ads) ads->allowHeadlessInterstitials(on);
    return true;
  }
  if (verb == "close" && w.size() == 2) {
    // Finding nothing to close is only logged and still counts as success, because the command
    // itself was well formed.
    if (ads && !ads->pressClose()) logInfo("Script: ads close: no close or skip control is on screen");
    return true;
  }
  error =
      "ads: expected 'ready <placement|all> on|off', 'result <placement|all> <result>', "
      "'headless-interstitials on|off' or 'close'";
  return false;
}

void addAdsScriptCommands() {
  static bool added = false;
  if (added) return;
  added = true;
  Script::addHandler(
      [](World&, std::string_view command, bool& handled, std::string& error) {
        if (!isAds(command)) return true;
        handled = true;
        HouseAds* house = Advertisement::house();
        if (!house) return error = "ads: the active ad provider is not the house provider", false;
        return runAdsCommand(command, house, error);
      },
      [](std::string_view command, bool& handled, std::string& error) {
        if (!isAds(command)) return true;
        handled = true;
        return runAdsCommand(command, nullptr, error);
      });
}

}  // namespace kb
