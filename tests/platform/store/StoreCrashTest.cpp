// Kills a process that writes the store at random moments and checks what it leaves on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

extern char** environ;

using namespace kb;
namespace fs = std::filesystem;

namespace {

// Runs the writer on `dir`, kills it with SIGKILL after `delay`, and returns the last value it
// reported as written (0 if none).
int runAndKill(const fs::path& dir, std::chrono::microseconds delay) {
  int pipeFds[2];
  EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::string program = KB_STORE_WRITER, dirArg = dir.string();
  char* argv[] = {program.data(), dirArg.data(), nullptr};
  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  EXPECT_EQ(spawned, 0) << "cannot start " << program;
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return 0;
  }
  // Wait for the writer's first report, so that on a loaded machine the kill still lands while it
  // is writing and not before it got going.
  std::string out;
  char buffer[4096];
  ssize_t n;
  while (out.find('\n') == std::string::npos && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

  // The pipe holds every value reported before the kill; the last complete line is the one that counts.
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  if (out.empty()) return 0;
  std::size_t end = out.rfind('\n');
  if (end == std::string::npos) return 0;
  std::size_t begin = out.rfind('\n', end - 1);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return std::stoi(out.substr(begin, end - begin));
}

bool hasTemporaryFile(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("settings.json.tmp-")) return true;
  return false;
}

}  // namespace

TEST(SettingsStoreCrash, AKilledWriterLeavesTheOldOrTheNewValueNeverATornFile) {
  test::TempDir tmp;
  constexpr int kRuns = 200;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayUs(500, 25000);

  // Padding makes each file large enough that a kill often lands in the middle of writing it.
  auto padding = [](int i) { return std::string(200, static_cast<char>('a' + i % 26)); };
  {
    auto store = SettingsStore::open(tmp.path());
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(store->setString("Padding " + std::to_string(i), padding(i)));
  }

  int lastOnDisk = 0;
  int runsThatAdvanced = 0;
  int runsKilledMidWrite = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int reported = runAndKill(tmp.path(), std::chrono::microseconds(delayUs(random)));

    // A temporary file left behind means the kill landed between creating it and the rename.
    if (hasTemporaryFile(tmp.path())) ++runsKilledMidWrite;

    LogCapture log;
    auto store = SettingsStore::open(tmp.path());
    ASSERT_TRUE(log.lines().empty()) << log.text();
    int onDisk = store->getInt("Counter", 0);
    // Everything reported was on disk before the report; at most the one write after it may have landed.
    int floor = std::max(reported, lastOnDisk);
    ASSERT_GE(onDisk, floor);
    ASSERT_LE(onDisk, floor + 1);
    ASSERT_EQ(store->size(), onDisk > 0 ? 65u : 64u);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(store->getString("Padding " + std::to_string(i)), padding(i));
    if (onDisk > lastOnDisk) ++runsThatAdvanced;
    lastOnDisk = onDisk;
  }
  // Nothing but the file and possibly a temporary file the last kill left behind.
  for (const auto& e : fs::directory_iterator(tmp.path())) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "settings.json" || name.starts_with("settings.json.tmp-")) << name;
  }
  // The kills must have landed while writing, not only before the writer got going.
  EXPECT_GT(runsThatAdvanced, kRuns / 2);
  EXPECT_GT(runsKilledMidWrite, 0);
  RecordProperty("lastCounter", lastOnDisk);
  RecordProperty("runsKilledMidWrite", runsKilledMidWrite);
}

namespace {

struct Writer {
  pid_t pid = -1;
  int out = -1;  // its stdout: the values it wrote
  int err = -1;  // its stderr: its log lines
};

Writer startWriter(const fs::path& dir) {
  int outPipe[2], errPipe[2];
  EXPECT_EQ(::pipe2(outPipe, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  std::string program = KB_STORE_WRITER, dirArg = dir.string();
  char* argv[] = {program.data(), dirArg.data(), nullptr};
  Writer w;
  EXPECT_EQ(::posix_spawn(&w.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  w.out = outPipe[0];
  w.err = errPipe[0];
  return w;
}

std::string readLine(int fd) {
  std::string s;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') s += c;
  return s;
}

std::string readAll(int fd) {
  std::string s;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) s.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return s;
}

}  // namespace

// Two instances on one data directory: the second says so and saves nothing, so none of the first's
// writes is lost to it, and none of its temporary files is taken for stale.
TEST(SettingsStoreCrash, ASecondInstanceSaysSoAndSavesNothing) {
  test::TempDir tmp;
  Writer first = startWriter(tmp.path());
  ASSERT_FALSE(readLine(first.out).empty()) << "the first writer did not start writing";

  Writer second = startWriter(tmp.path());
  int status = 0;
  ::waitpid(second.pid, &status, 0);
  const std::string secondLog = readAll(second.err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_NE(secondLog.find("is in use by another running instance"), std::string::npos) << secondLog;
  EXPECT_EQ(readAll(second.out), "") << "the second instance reported a write as done";

  // The first went on writing meanwhile, undisturbed.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(first.pid, SIGKILL);
  ::waitpid(first.pid, &status, 0);
  const std::string reported = readAll(first.out);
  const std::size_t lastEnd = reported.rfind('\n');
  ASSERT_NE(lastEnd, std::string::npos) << "the first writer reported nothing after its start";
  const std::size_t lastBegin = reported.rfind('\n', lastEnd - 1);
  const int last = std::stoi(reported.substr(lastBegin == std::string::npos ? 0 : lastBegin + 1));
  ::close(first.err);

  // A dead holder's lock is gone: a new store writes, and every reported value is on disk.
  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  EXPECT_TRUE(log.lines().empty()) << log.text();
  EXPECT_GE(store->getInt("Counter"), last);
  EXPECT_LE(store->getInt("Counter"), last + 1);
  EXPECT_TRUE(store->setInt("Counter", 0));
  EXPECT_FALSE(store->lockedByAnotherProcess());
}
