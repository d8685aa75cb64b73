#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace kb {
namespace {

struct LogState {
  bool echo = true;
  std::vector<LogCapture*> captures;
  std::shared_ptr<spdlog::logger> logger;
};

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

}  // namespace

void log(LogLevel level, std::string_view text) {
  auto& s = state();
  for (LogCapture* c : s.captures) c->m_lines.push_back({level, std::string(text)});
  if (!s.echo) return;
  switch (level) {
    case LogLevel::Info: logger().info("{}", text); break;
    case LogLevel::Warning: logger().warn("{}", text); break;
    case LogLevel::Error: logger().error("{}", text); break;
  }
}

void setLogEcho(bool on) { state().echo = on; }
bool logEcho() { return state().echo; }

LogCapture::LogCapture() { state().captures.push_back(this); }

LogCapture::~LogCapture() {
  auto& v = state().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

int LogCapture::count(std::string_view needle) const {
  return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) {
    return l.text.find(needle) != std::string::npos;
  }));
}

int LogCapture::countAtLeast(LogLevel level) const {
  return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                        [&](const LogLine& l) { return l.level >= level; }));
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
