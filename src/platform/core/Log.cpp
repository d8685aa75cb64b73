#include "platform/core/Log.h"

#include <fcntl.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace kb {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRepeatWindow = 1.0;  // seconds
// Distinct lines tracked for repeats; a flood of distinct lines flushes the table instead of growing it.
constexpr std::size_t kMaxTrackedLines = 512;
constexpr const char* kLogFileName = "kerbside.log";

struct Repeat {
  double shown = 0.0;  ///< when the line was last written as itself
  double last = 0.0;   ///< when the latest held-back repeat came
  LogLevel level = LogLevel::Info;
  int more = 0;  ///< repeats held back since `shown`; none of them has been written
};

struct LogState {
  bool echo = true;
  LogLevel terminalLevel = LogLevel::Warning;
  std::vector<LogCapture*> captures;
  std::shared_ptr<spdlog::logger> logger;
  std::FILE* file = nullptr;
  std::filesystem::path filePath;
  std::size_t fileBytes = 0;
  bool fileFull = false;
  Clock::time_point fileOpened;
  std::unordered_map<std::string, Repeat> repeats;
  double lastSweep = 0.0;
  bool externalClock = false;
  double externalNow = 0.0;
};

// Built on first use, so logging or a capture works even during the construction of other static
// objects.
LogState& state() {
  static LogState s;
  return s;
}

spdlog::logger& logger() {
  auto& s = state();
  if (!s.logger) {
    s.logger = spdlog::stderr_color_st("kerbside");
    s.logger->set_pattern("[%^%l%$] %v");
  }
  return *s.logger;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void writeFileLine(LogState& s, LogLevel level, std::string_view text) {
  if (!s.file || s.fileFull) return;
  const double at = std::chrono::duration<double>(Clock::now() - s.fileOpened).count();
  std::string line = fmt::format("{:10.3f} [{}] {}\n", at, levelName(level), text);
  // The line that would cross the limit is replaced by one notice rather than cut, and fileFull
  // then stops all later writes until a new file is opened.
  if (s.fileBytes + line.size() > kMaxLogFileBytes) {
    line = fmt::format("{:10.3f} [warning] LOG: {} reached {} bytes; later lines are not written\n", at,
                       s.filePath.string(), kMaxLogFileBytes);
    s.fileFull = true;
  }
  std::fwrite(line.data(), 1, line.size(), s.file);
  // Unbuffered in effect: the lines before a crash are the ones that matter.
  std::fflush(s.file);
  s.fileBytes += line.size();
}

void emit(LogState& s, LogLevel level, std::string_view text) {
  // Relies on LogLevel being declared in rising severity. The filter covers the terminal only; the
  // file write below gets every level.
  if (s.echo && level >= s.terminalLevel) {
    switch (level) {
      case LogLevel::Info:
        // The text is passed as an argument, not as the format, so braces in it are printed as
        // they stand.
        logger().info("{}", text);
        break;
      case LogLevel::Warning:
        logger().warn("{}", text);
        break;
      case LogLevel::Error:
        logger().error("{}", text);
        break;
    }
  }
  writeFileLine(s, level, text);
}

// Seconds on the folding clock: the steady clock, or the time a headless run has set.
double foldNow(const LogState& s) {
  if (s.externalClock) return s.externalNow;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// True once `since` lies a whole window back. A clock that went back (a new run's time) ends the window.
bool windowOver(double now, double since) { return now < since || now - since >= kRepeatWindow; }

// The held-back repeats of a line: exactly `more` occurrences, none of them written before.
void emitRepeats(LogState& s, const std::string& text, const Repeat& r) {
  if (r.more <= 0) return;
  emit(s, r.level,
       fmt::format("{} [{} more like this in {:.1f} s]", text, r.more, std::max(0.0, r.last - r.shown)));
}

// Reports the held-back repeats of lines whose window has passed (all of them when `all`) and forgets
// those lines.
void sweepRepeats(LogState& s, double now, bool all) {
  s.lastSweep = now;
  for (auto it = s.repeats.begin(); it != s.repeats.end();) {
    if (!all && !windowOver(now, it->second.shown)) {
      ++it;
      continue;
    }
    emitRepeats(s, it->first, it->second);
    it = s.repeats.erase(it);
  }
}

}  // namespace

void log(LogLevel level, std::string_view text) {
  auto& s = state();
  for (LogCapture* c : s.captures) c->m_lines.push_back({level, std::string(text)});
  if (!s.echo && !s.file) return;
  const double now = foldNow(s);
  if (windowOver(now, s.lastSweep)) sweepRepeats(s, now, false);
  std::string key(text);
  auto it = s.repeats.find(key);
  if (it != s.repeats.end() && !windowOver(now, it->second.shown)) {
    ++it->second.more;
    it->second.last = now;
    return;
  }
  // The count comes first and covers only the held-back repeats; this one is written as itself.
  if (it != s.repeats.end()) emitRepeats(s, it->first, it->second);
  emit(s, level, text);
  if (s.repeats.size() >= kMaxTrackedLines) sweepRepeats(s, now, true);
  s.repeats[std::move(key)] = Repeat{now, now, level, 0};
}

void setLogTime(double seconds) {
  if (!std::isfinite(seconds)) return;  // a broken clock keeps the last good time
  auto& s = state();
  // Times of the two clocks do not compare: what is held back under one is reported before the switch.
  if (!s.externalClock) sweepRepeats(s, foldNow(s), true);
  s.externalClock = true;
  s.externalNow = seconds;
}

void useSteadyLogClock() {
  auto& s = state();
  if (!s.externalClock) return;
  sweepRepeats(s, s.externalNow, true);
  s.externalClock = false;
}

void setLogEcho(bool on) { state().echo = on; }
bool logEcho() { return state().echo; }

void setTerminalLogLevel(LogLevel level) { state().terminalLevel = level; }
LogLevel terminalLogLevel() { return state().terminalLevel; }

bool parseLogLevel(std::string_view text, LogLevel& out) {
  if (text == "info") {
    out = LogLevel::Info;
  } else if (text == "warning" || text == "warn") {
    out = LogLevel::Warning;
  } else if (text == "error") {
    out = LogLevel::Error;
  } else {
    return false;
  }
  return true;
}

std::string openLogFile(const std::filesystem::path& directory) {
  // Must come before the rename, so that pending counts still land in the file they belong to.
  closeLogFile();
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) return fmt::format("cannot create {} ({})", directory.string(), ec.message());
  const std::filesystem::path path = directory / kLogFileName;
  std::filesystem::path previous = path;
  // += appends to the file name itself, where / would add a path component. A missing old log
  // (ENOENT) is normal on a first run.
  previous += ".1";
  // rename moves a planted link itself, never what it points to.
  if (::rename(path.c_str(), previous.c_str()) != 0 && errno != ENOENT)
    return fmt::format("cannot keep the previous log as {} ({})", previous.string(), std::strerror(errno));
  // The rename has freed the name, so O_EXCL fails if anything has taken it since. Mode 0600
  // limits the file to its owner.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fmt::format("cannot create {} ({})", path.string(), std::strerror(errno));
  // On success the stream owns the descriptor and fclose closes it; only the failure path closes
  // it by hand.
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    ::close(fd);
    return fmt::format("cannot open {} ({})", path.string(), std::strerror(errno));
  }
  // State is set only once everything has succeeded, so after a failure no log file is open.
  auto& s = state();
  s.file = file;
  s.filePath = path;
  s.fileBytes = 0;
  s.fileFull = false;
  s.fileOpened = Clock::now();
  return {};
}

void closeLogFile() {
  auto& s = state();
  sweepRepeats(s, foldNow(s), true);
  if (!s.file) return;
  std::fclose(s.file);
  s.file = nullptr;
  s.filePath.clear();
}

std::filesystem::path logFilePath() { return state().filePath; }

std::string quoteForLog(std::string_view text, std::size_t maxChars) {
  if (text.size() <= maxChars) return fmt::format("'{}'", text);
  // text[cut] is the first byte left out. If a two-byte character sits at bytes 79 and 80 and the
  // limit is 80, the cut moves back to 79 and drops it whole.
  std::size_t cut = maxChars;
  // Do not split a UTF-8 sequence: back up over continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return fmt::format("'{}...' ({} bytes)", text.substr(0, cut), text.size());
}

// The state keeps a bare pointer to this object, so the destructor has to take it out again.
LogCapture::LogCapture() { state().captures.push_back(this); }

LogCapture::~LogCapture() {
  auto& v = state().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int LogCapture::count(std::string_view needle) const {
  return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) {
    return l.text.find(needle) != std::string::npos;
  }));
}

int LogCapture::countAtLeast(LogLevel level) const {
  return static_cast<int>(
      std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) { return l.level >= level; }));
}

std::string LogCapture::text() const {
  std::string out;
  for (const auto& l : m_lines) {
    out += l.text;
    out += '\n';
  }
  return out;
}

}  // namespace kb
