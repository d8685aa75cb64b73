#include "platform/app/Script.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kb {
namespace {

std::vector<ScriptHandler>& handlers() {
  static std::vector<ScriptHandler> h;
  return h;
}
bool g_quit = false;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view nextWord(std::string_view& s) {
  s = trim(s);
  auto sp = s.find_first_of(" \t");
  std::string_view w = s.substr(0, sp);
  s = sp == std::string_view::npos ? std::string_view{} : trim(s.substr(sp));
  return w;
}

bool parseFloat(std::string_view s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

OpArg parseArg(std::string_view s) {
  if (s.empty()) return {};
  int i = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
  if (ec == std::errc() && p == s.data() + s.size()) return OpArg(i);
  double d = 0;
  if (parseFloat(s, d)) return OpArg(static_cast<float>(d));
  return OpArg(std::string(s));
}

}  // namespace

bool Script::parse(std::string_view text, std::string& error) {
  m_commands.clear();
  int lineNo = 0;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest = line;
    std::string_view t = nextWord(rest);
    double seconds = 0;
    if (!parseFloat(t, seconds) || seconds < 0) {
      error = "line " + std::to_string(lineNo) + ": expected a time in seconds, found '" + std::string(t) + "'";
      return false;
    }
    if (rest.empty()) {
      error = "line " + std::to_string(lineNo) + ": missing command after the time";
      return false;
    }
    m_commands.push_back({toNanos(seconds), lineNo, std::string(rest)});
  }
  std::stable_sort(m_commands.begin(), m_commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
  return true;
}

bool Script::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read script file '" + path + "'";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!parse(ss.str(), error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void Script::addHandler(ScriptHandler handler) { handlers().push_back(std::move(handler)); }

bool Script::quitRequested(World&) { return g_quit; }
void Script::clearQuit() { g_quit = false; }

bool Script::execute(World& world, std::string_view command, std::string& error) {
  std::string_view rest = command;
  std::string_view verb = nextWord(rest);
  if (verb == "log") {
    logInfo(rest);
    return true;
  }
  if (verb == "timescale") {
    double v = 0;
    if (!parseFloat(rest, v) || v < 0) {
      error = "timescale needs a number >= 0";
      return false;
    }
    world.clock().setTimeScale(static_cast<float>(v));
    return true;
  }
  if (verb == "message") {
    std::string_view target = nextWord(rest);
    std::string_view op = nextWord(rest);
    if (target.empty() || op.empty()) {
      error = "message needs an object name and an operation";
      return false;
    }
    SceneObject* o = world.findObject(target);
    if (!o) {
      logWarning("SCRIPT: no active object named '{}'; message '{}' dropped", target, op);
      return true;
    }
    o->sendMessage(op, parseArg(rest));
    return true;
  }
  if (verb == "quit") {
    g_quit = true;
    return true;
  }
  for (auto& h : handlers()) {
    bool handled = false;
    if (!h(world, command, handled, error)) return false;
    if (handled) return true;
  }
  error = "unknown command '" + std::string(verb) + "'";
  return false;
}

void ScriptSystem::poll(World& world) {
  const auto& cmds = m_script.commands();
  while (m_next < cmds.size() && cmds[m_next].at <= world.clock().realTimeNs()) {
    const ScriptCommand& c = cmds[m_next++];
    std::string error;
    if (!Script::execute(world, c.text, error)) {
      ++m_errors;
      logError("SCRIPT: line {}: {}", c.line, error);
    }
  }
}

}  // namespace kb
