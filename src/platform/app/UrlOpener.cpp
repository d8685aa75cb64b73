/*
 * Checks a link's form, then hands it to SDL or to an installed replacement. The form check comes
 * first in both cases, so a replacement never sees a refused link.
 */
#include "platform/app/UrlOpener.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace kb {

namespace {
std::function<bool(const std::string&)>& testOpener() {
  static std::function<bool(const std::string&)> f;
  return f;
}
}  // namespace

bool isOpenableUrl(std::string_view url) {
  const bool scheme = url.starts_with("https://") || url.starts_with("http://");
  if (!scheme) return false;
  // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and count as
  // control characters. Refusing zero bytes also means `c_str()` below passes the complete link.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

void setUrlOpenerForTesting(std::function<bool(const std::string&)> opener) {
  testOpener() = std::move(opener);
}

bool openUrl(std::string_view url) {
  const std::string link(url);
  if (!isOpenableUrl(link)) {
    logWarning("openUrl: refused '{}' (only http(s) links without blanks are opened)", link);
    return false;
  }
  bool ok = false;
  if (testOpener())
    ok = testOpener()(link);
  else
    ok = SDL_OpenURL(link.c_str()) == 0;
  if (!ok)
    logWarning("openUrl: could not open '{}'{}", link,
               testOpener() ? "" : std::string(": ") + SDL_GetError());
  return ok;
}

}  // namespace kb
