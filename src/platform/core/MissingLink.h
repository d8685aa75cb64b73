#pragma once
// MissingLink: what happens when code reaches for a link to another subsystem that the scene should
// have installed and finds none. A silent no-op hides unwired scenes, so an absent link is always
// reported: in the game as one error line per link name and run (the step then carries on as if the
// other side were absent); in tests the test harness installs a handler that fails the running test.

#include <functional>
#include <string_view>

namespace kb {

/// Reports that `link` (for example "PlayerLinks::gameOver") is not installed; `fallback` says what
/// is done instead. Game: "LINK: no '<link>' installed; <fallback>" once per link name and process.
void reportMissingLink(std::string_view link, std::string_view fallback);

/// Receives the full report text of every missing link (not only the first of each name).
using MissingLinkHandler = std::function<void(std::string_view message)>;

/// Replaces the reaction to a missing link and returns the previous one; an empty handler restores
/// the game's (log once per name). Tests: TestMain installs one that fails the running test.
MissingLinkHandler setMissingLinkHandler(MissingLinkHandler handler);

/// For a test that means to run without a link: while it lives, missing links are only counted.
class ExpectMissingLinks {
 public:
  ExpectMissingLinks();
  ~ExpectMissingLinks();
  ExpectMissingLinks(const ExpectMissingLinks&) = delete;
  ExpectMissingLinks& operator=(const ExpectMissingLinks&) = delete;
  /// Reports received so far.
  int count() const { return m_count; }

 private:
  MissingLinkHandler m_previous;
  int m_count = 0;
};

}  // namespace kb
