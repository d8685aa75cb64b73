#pragma once
// Script commands that drive the house provider (see platform/app/Script.h):
//   1.0 ads ready Rewarded_Android off       a placement ("all" for every one) has no fill / has one
//   1.0 ads result all skipped               shows end at once: finished, skipped, failed; viewer = the
//   player 1.0 ads headless-interstitials on        lets interstitials show in a headless run 5.0 ads close
//   presses the shown ad's close or skip control

#include <string>
#include <string_view>

namespace kb {

class HouseAds;

/// Checks and, with `ads` set, runs one `ads ...` command. False with `error` when it is malformed.
bool runAdsCommand(std::string_view command, HouseAds* ads, std::string& error);
/// Registers the `ads` commands with the script runner (once).
void addAdsScriptCommands();

}  // namespace kb
