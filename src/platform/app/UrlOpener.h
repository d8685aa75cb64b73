#pragma once
// Opening a web link in the system's browser or store app. The link is handed to the windowing
// library's URL call (no shell is involved); only http and https links without spaces or control
// characters are passed on.

#include <functional>
#include <string>
#include <string_view>

namespace kb {

/// Opens `url`. False, with one log line, when the link is refused or the platform cannot open it.
bool openUrl(std::string_view url);

/// True for an http(s) link with no blank or control character.
bool isOpenableUrl(std::string_view url);

/// Replaces the platform call (tests, headless tools); nullptr restores it. The function returns
/// whether the link was opened.
void setUrlOpenerForTesting(std::function<bool(const std::string&)> opener);

}  // namespace kb
