#pragma once
// Log: info / warning / error lines, written verbatim, with listeners for tests.

#include <fmt/core.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

enum class LogLevel { Info, Warning, Error };

/// Writes one line. The text is written exactly as given (no prefix is added to the text itself).
void log(LogLevel level, std::string_view text);

inline void logInfo(std::string_view text) { log(LogLevel::Info, text); }
inline void logWarning(std::string_view text) { log(LogLevel::Warning, text); }
inline void logError(std::string_view text) { log(LogLevel::Error, text); }

template <class A0, class... A>
void logInfo(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
  log(LogLevel::Info, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
}
template <class A0, class... A>
void logWarning(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
  log(LogLevel::Warning, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
}
template <class A0, class... A>
void logError(fmt::format_string<A0, A...> f, A0&& a0, A&&... a) {
  log(LogLevel::Error, fmt::format(f, std::forward<A0>(a0), std::forward<A>(a)...));
}

/// Echo of log lines to stderr (on by default). Tests and benchmarks may turn it off.
void setLogEcho(bool on);
bool logEcho();

struct LogLine {
  LogLevel level;
  std::string text;
};

/// Collects every line logged while it lives (RAII). Captures nest: each sees every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return m_lines; }
  /// Number of lines containing `needle`.
  int count(std::string_view needle) const;
  bool contains(std::string_view needle) const { return count(needle) > 0; }
  /// Number of lines at `level` or above.
  int countAtLeast(LogLevel level) const;
  void clear() { m_lines.clear(); }
  /// All lines joined with '\n' (for test failure messages).
  std::string text() const;

 private:
  friend void log(LogLevel, std::string_view);
  std::vector<LogLine> m_lines;
};

}  // namespace kb
