/*
 * Starts this same executable again on a replay file, in one of two ways. Watching spawns a child
 * process and returns at once; continuing replaces the current process through exec, so code after
 * it runs only on failure. Both first check the enabled switch and that the file exists, then give
 * way to a test launcher if one is set.
 */
#include "platform/app/ReplayLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

// POSIX leaves this declaration to the program; watch passes it on so the child gets the same
// environment.
extern char** environ;

namespace kb {

namespace {

std::function<bool(const std::string&, bool)>& testLauncher() {
  static std::function<bool(const std::string&, bool)> f;
  return f;
}

}  // namespace

// Returns a reference to the one process-wide switch, so callers turn launching off by assigning
// to the result.
bool& ReplayLauncher::enabled() {
  static bool on = true;
  return on;
}

void ReplayLauncher::setLauncherForTesting(std::function<bool(const std::string&, bool)> launcher) {
  testLauncher() = std::move(launcher);
}

bool ReplayLauncher::watch(const std::filesystem::path& file, bool headless) {
  if (!enabled()) return false;
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path come back as false instead of
  // throwing.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
    logWarning("REPLAY: no recording to watch");
    return false;
  }
  if (testLauncher()) return testLauncher()(file.string(), headless);
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    logWarning("REPLAY: cannot find this executable to watch '{}'", file.string());
    return false;
  }
  // Children are not waited for: let the system reap them.
  std::signal(SIGCHLD, SIG_IGN);
  // These strings must stay alive and unchanged until the spawn call, because argv points straight
  // into their buffers.
  std::string exe = self.string(), replayFlag = "--replay", path = file.string(), headlessFlag = "--headless";
  std::vector<char*> argv{exe.data(), replayFlag.data(), path.data()};
  if (headless) argv.push_back(headlessFlag.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns the error number itself rather than setting errno.
  if (err != 0) {
    logWarning("REPLAY: cannot start watching '{}' (error {})", file.string(), err);
    return false;
  }
  logInfo("REPLAY: watching {} (process {})", file.filename().string(), pid);
  return true;
}

bool ReplayLauncher::continueRun(const std::filesystem::path& file, std::int64_t atFrame, bool headless) {
  if (!enabled()) return false;
  std::error_code ec;
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
    logWarning("REPLAY: no recording to continue");
    return false;
  }
  // A test launcher gets file and frame joined in one string, such as "run.kbr@120".
  if (testLauncher()) return testLauncher()(file.string() + "@" + std::to_string(atFrame), headless);
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    logWarning("REPLAY: cannot find this executable to continue '{}'", file.string());
    return false;
  }
  std::vector<std::string> args{self.string(), "--continue", file.string()};
  if (atFrame > 0) args.insert(args.end(), {"--at", std::to_string(atFrame)});
  const std::filesystem::path& store = SettingsStore::shared().filePath();
  if (!store.empty()) args.insert(args.end(), {"--data-dir", store.parent_path().string()});
  // A headless game is a test or a tool: its successor gets a bound, ten seconds past the point.
  if (headless) args.insert(args.end(), {"--headless", "--seconds", "10"});
  // This run's own recording ends here; the successor records the continued run from its start.
  if (!store.empty()) std::filesystem::remove(store.parent_path() / "replays" / "live.kbr", ec);
  // Pointers are collected only after the last insert into args, since growing that vector moves
  // the strings and would leave earlier pointers dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // exec discards unwritten stdio buffers, so pending output is flushed first.
  std::fflush(nullptr);
  execv(argv[0], argv.data());
  logWarning("REPLAY: cannot continue '{}' (error {})", file.string(), errno);
  return false;
}

}  // namespace kb
