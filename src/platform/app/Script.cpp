/*
 * Turns script text into a time-sorted command list and runs those commands against a world as
 * real time passes. Parsing checks each line through the same verbs that execution later
 * dispatches, so both walk the built-in commands first and then the registered extensions. The
 * extension lists, the unchecked-handler flag and the quit flag are process-wide, shared by all
 * scripts and worlds. Handlers therefore have to be registered before a script using their
 * commands is parsed.
 */
#include "platform/app/Script.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/app/NumberText.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/AtomicFile.h"

namespace kb {
namespace {

// A function-local static is built on first use, so registration works even from another file's
// static initialiser.
std::vector<ScriptHandler>& handlers() {
  static std::vector<ScriptHandler> h;
  return h;
}
std::vector<ScriptChecker>& checkers() {
  static std::vector<ScriptChecker> c;
  return c;
}
// Set once by the first handler added without a checker and not reset here. From then on an
// unclaimed command passes the load and can fail only when it runs.
bool g_uncheckedHandler = false;
bool g_quit = false;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Cuts the first word off `s` and leaves the trimmed remainder in it. With "message Hero Add 5" it
// returns "message" and leaves "Hero Add 5". An empty or blank input gives an empty word, which
// callers test to detect missing arguments. The views point into the caller's text, so that text
// must outlive them.
std::string_view nextWord(std::string_view& s) {
  s = trim(s);
  auto sp = s.find_first_of(" \t");
  std::string_view w = s.substr(0, sp);
  s = sp == std::string_view::npos ? std::string_view{} : trim(s.substr(sp));
  return w;
}

// Accepts the text only if the whole of it is one finite number, so "5x" and "inf" are both
// refused.
bool parseFloat(std::string_view s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// The built-in commands' checks, shared by the load-time check and the run.
bool checkTimeScale(std::string_view arg, double& out, std::string& error) {
  std::string why = parseRealText(arg, 0.0, kMaxScriptTimeScale, out);
  if (why.empty()) return true;
  error = "timescale needs a number in [0, " + fmt::format("{}", kMaxScriptTimeScale) + "]: " + why;
  return false;
}

// Picks the narrowest reading that consumes the whole text: int, then float, then string. "5"
// becomes an int, "0.5" a float and "5x" a string. A whole number too large for int falls through
// to float, and a number beyond float range stays text. No text at all gives a default-constructed
// argument.
OpArg parseArg(std::string_view s) {
  if (s.empty()) return {};
  int i = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
  if (ec == std::errc() && p == s.data() + s.size()) return OpArg(i);
  double d = 0;
  if (parseFloat(s, d) && std::fabs(d) <= FLT_MAX) return OpArg(static_cast<float>(d));
  return OpArg(std::string(s));
}

}  // namespace

bool Script::parse(std::string_view text, std::string& error) {
  m_commands.clear();
  int lineNo = 0;
  // Each failure after this point empties the command list, so a failed parse leaves no partial
  // script behind.
  auto fail = [&](const std::string& message) {
    error = "line " + std::to_string(lineNo) + ": " + message;
    m_commands.clear();
    return false;
  };
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // Blank and comment lines are counted too, so the number in an error matches what an editor
    // shows.
    ++lineNo;
    // The limit applies to the raw line, before trimming and before comments are skipped.
    if (line.size() > kMaxScriptLine)
      return fail("longer than " + std::to_string(kMaxScriptLine) + " characters");
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest = line;
    std::string_view t = nextWord(rest);
    double seconds = 0;
    if (std::string why = parseRealText(t, 0.0, kMaxScriptSeconds, seconds); !why.empty())
      return fail("expected a time in seconds, found " + why);
    if (rest.empty()) return fail("missing command after the time");
    std::string why;
    if (!check(rest, why)) return fail(why);
    m_commands.push_back({toNanos(seconds), lineNo, std::string(rest)});
  }
  // Lines may be written in any time order. The sort must be stable so that commands with equal
  // times run in file order; `poll` also relies on the ordering to stop at the first command not
  // yet due.
  std::stable_sort(m_commands.begin(), m_commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
  return true;
}

bool Script::load(const std::string& path, std::string& error) {
  std::error_code ec;
  // A directory opens as an empty stream and a device never ends: only a regular file is a script.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "cannot read script file " + quoteForLog(path) + " (not a regular file)";
    return false;
  }
  std::string text, why;
  if (!readWholeFile(path, kMaxScriptBytes, text, why)) {
    error = "cannot read script file " + quoteForLog(path) + " (" + why + ")";
    return false;
  }
  // `parse` knows only line numbers, so the path is put in front of its message here.
  if (!parse(text, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void Script::addHandler(ScriptHandler handler, ScriptChecker checker) {
  handlers().push_back(std::move(handler));
  if (checker)
    checkers().push_back(std::move(checker));
  else
    g_uncheckedHandler = true;
}

// Mirrors `execute` without side effects. A built-in verb added to one must be added to the other,
// or scripts using it will be refused at load or fail during the run. Extensions receive the whole
// command including its verb, not the remainder.
bool Script::check(std::string_view command, std::string& error) {
  std::string_view rest = command;
  std::string_view verb = nextWord(rest);
  if (verb == "log" || verb == "quit") return true;
  if (verb == "timescale") {
    double v = 0;
    return checkTimeScale(rest, v, error);
  }
  if (verb == "message") {
    std::string_view target = nextWord(rest);
    std::string_view op = nextWord(rest);
    if (target.empty() || op.empty()) {
      error = "message needs an object name and an operation";
      return false;
    }
    return true;
  }
  for (auto& c : checkers()) {
    bool handled = false;
    if (!c(command, handled, error)) return false;
    if (handled) return true;
  }
  // Some handler cannot be asked in advance, so the command may still be its own; `execute`
  // decides later.
  if (g_uncheckedHandler) return true;
  error = "unknown command " + quoteForLog(verb);
  return false;
}

bool Script::quitRequested(World&) { return g_quit; }
void Script::clearQuit() { g_quit = false; }

// Validates arguments again instead of relying on `check`, because it is public and can be called
// with text that was never parsed as a script.
bool Script::execute(World& world, std::string_view command, std::string& error) {
  std::string_view rest = command;
  std::string_view verb = nextWord(rest);
  if (verb == "log") {
    logInfo(rest);
    return true;
  }
  if (verb == "timescale") {
    double v = 0;
    if (!checkTimeScale(rest, v, error)) return false;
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
    // A missing target is a warning and counts as success, so it does not raise the error count in
    // `ScriptSystem`. The target may have been destroyed or deactivated by the time the command is
    // due.
    if (!o) {
      logWarning("SCRIPT: no active object named '{}'; message '{}' dropped", target, op);
      return true;
    }
    o->sendMessage(op, parseArg(rest));
    return true;
  }
  if (verb == "quit") {
    // Only raises a flag. Other commands due in the same poll still run, and the flag stays up
    // until `clearQuit` is called.
    g_quit = true;
    return true;
  }
  for (auto& h : handlers()) {
    bool handled = false;
    if (!h(world, command, handled, error)) return false;
    if (handled) return true;
  }
  error = "unknown command " + quoteForLog(verb);
  return false;
}

void ScriptSystem::poll(World& world) {
  const auto& cmds = m_script.commands();
  // Runs every command already due, so a long frame catches up in one poll. With commands at 1.0
  // and 1.2 seconds and a clock at 1.5, both run in order.
  while (m_next < cmds.size() && cmds[m_next].at <= world.clock().realTimeNs()) {
    // The index advances before the command runs, so a failing command is counted and logged once,
    // not retried each frame.
    const ScriptCommand& c = cmds[m_next++];
    std::string error;
    if (!Script::execute(world, c.text, error)) {
      ++m_errors;
      logError("SCRIPT: line {}: {}", c.line, error);
    }
  }
}

}  // namespace kb
