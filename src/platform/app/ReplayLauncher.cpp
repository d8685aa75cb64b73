#include "platform/app/ReplayLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "platform/core/Log.h"

extern char** environ;

namespace kb {

namespace {

std::function<bool(const std::string&, bool)>& testLauncher() {
  static std::function<bool(const std::string&, bool)> f;
  return f;
}

}  // namespace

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
  std::string exe = self.string(), replayFlag = "--replay", path = file.string(), headlessFlag = "--headless";
  std::vector<char*> argv{exe.data(), replayFlag.data(), path.data()};
  if (headless) argv.push_back(headlessFlag.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    logWarning("REPLAY: cannot start watching '{}' (error {})", file.string(), err);
    return false;
  }
  logInfo("REPLAY: watching {} (process {})", file.filename().string(), pid);
  return true;
}

}  // namespace kb
