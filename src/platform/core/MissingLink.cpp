/*
 * Builds one message per report and passes it to the installed handler, or logs it when the
 * handler is empty. The handler and the set of names already logged are function-local statics, so
 * all callers share them. A scoped counter swaps its own handler in and puts the previous one back
 * when it ends.
 */
#include "platform/core/MissingLink.h"

#include <set>
#include <string>

#include "platform/core/Log.h"

namespace kb {
namespace {

MissingLinkHandler& handler() {
  static MissingLinkHandler h;
  return h;
}

void logOnce(std::string_view link, std::string_view message) {
  static std::set<std::string, std::less<>> reported;
  if (reported.find(link) != reported.end()) return;
  reported.emplace(link);
  logError(message);
}

}  // namespace

void reportMissingLink(std::string_view link, std::string_view fallback) {
  std::string message = "LINK: no '" + std::string(link) + "' installed; " + std::string(fallback);
  if (handler())
    handler()(message);
  else
    logOnce(link, message);
}

MissingLinkHandler setMissingLinkHandler(MissingLinkHandler h) {
  MissingLinkHandler previous = std::move(handler());
  handler() = std::move(h);
  return previous;
}

ExpectMissingLinks::ExpectMissingLinks() {
  // The handler captures this object, so it must be removed before the object dies; nested
  // counters have to end in reverse order to restore the right handler.
  m_previous = setMissingLinkHandler([this](std::string_view) { ++m_count; });
}

ExpectMissingLinks::~ExpectMissingLinks() { setMissingLinkHandler(std::move(m_previous)); }

}  // namespace kb
