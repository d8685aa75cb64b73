#pragma once
// Log: info / warning / error lines, written verbatim, to the terminal (warnings and errors by
// default), to a log file in the data directory (every line) and to listeners for tests.

#include <fmt/core.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

enum class LogLevel { Info, Warning, Error };

/// Writes one line. The text is written exactly as given (no prefix is added to the text itself).
/// Captures get every line. The terminal and the log file get a line repeated within a second of its
/// last showing only once: the repeats held back are counted and, once the second is over (at the
/// line's next showing, at a later line, or when the file closes), reported on a line of their own
/// just before the next showing ("... [41 more like this in 0.7 s]": exactly 41 occurrences that were
/// not written, the time between the shown one and the last of them). The second is on the folding
/// clock: the steady clock, or the time given to setLogTime.
void log(LogLevel level, std::string_view text);

/// Folds repeats by `seconds` of a clock the caller advances instead of the steady clock: a headless
/// run gives the time it has simulated, so repeats fold by the game's seconds however fast the machine
/// runs them. Repeats held back under the steady clock are reported first. A time earlier than the
/// last one (a new run) ends every running second.
void setLogTime(double seconds);
/// Back to the steady clock (repeats held back are reported first). Nothing when it is in use.
void useSteadyLogClock();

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

/// Lowest level echoed to the terminal (default Warning). The log file and captures get every level.
void setTerminalLogLevel(LogLevel level);
LogLevel terminalLogLevel();
/// Reads "info", "warning" (or "warn") and "error". False for anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

/// Largest log file written; past it one last line says so and later lines are not written.
inline constexpr std::size_t kMaxLogFileBytes = 8u << 20;

/// Starts writing every line to `directory`/kerbside.log (created with the directory if missing). The
/// previous run's file is kept as kerbside.log.1, the one before it is dropped. The file is created
/// exclusively and never through a link. Returns empty on success, else a reason (the caller logs it;
/// the run goes on without a file).
std::string openLogFile(const std::filesystem::path& directory);
/// Reports pending repeat counts and closes the log file (if open).
void closeLogFile();
/// The open log file; empty when none.
std::filesystem::path logFilePath();

/// `text` in single quotes for a log line, cut to at most `maxChars` bytes (a cut ends in "...").
/// Bad input can be megabytes long; an error quotes only enough of it to find it.
std::string quoteForLog(std::string_view text, std::size_t maxChars = 80);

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
