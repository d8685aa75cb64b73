/*
 * Plays each chosen level with each chosen fighter over a set of seeds, every fight in a process
 * of its own, and reports the results. `run` settles the options through `resolve`, builds the job
 * list, then alternates between filling free slots with `startWorker` and waiting for a child to
 * end, whose remains `finish` turns into a result. A worker hands back its exit status and files
 * in a private temporary directory, so a crash costs one run and not the batch. Results return to
 * their job by index, which keeps the reports in level, fighter, seed order whichever worker ends
 * first.
 */
#include "bot/BalanceLab.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "bot/BalanceCsv.h"
#include "bot/BalanceHtml.h"
#include "bot/BalanceRun.h"
#include "bot/BalanceSummary.h"
#include "game/LevelData.h"
#include "platform/app/NumberText.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace fs = std::filesystem;

namespace {

// `dir` stays empty until the temporary directory exists, which tells `run` whether a failed start
// left one to remove.
struct Job {
  BalanceRun run;
  fs::path dir;
};

// The levels and fighters the options name, checked against LevelData of the chosen variant.
std::string resolve(const BalanceOptions& in, BalanceOptions& out) {
  out = in;
  // The override is static and so shared by the whole process; it is set for this one load and put
  // back before any return.
  const int keep = LevelData::variantOverride;
  LevelData::variantOverride = in.variant;
  kb::World probe(kb::WorldConfig{1, true});
  auto data = kb::Content::of(probe).loadData<LevelData>("LevelData");
  LevelData::variantOverride = keep;
  if (!data) return "the data asset LevelData cannot be read";
  // A negative variant asks for the asset's own choice, which gets the same range check as a given
  // one before it serves as an index.
  if (out.variant < 0) out.variant = data->gameSelect;
  if (out.variant < 0 || static_cast<std::size_t>(out.variant) >= data->myReskinJob.size())
    return fmt::format("--variant {}: LevelData holds {} variants (0 to {})", out.variant,
                       data->myReskinJob.size(), static_cast<int>(data->myReskinJob.size()) - 1);
  const int levels =
      data->myReskinJob[static_cast<std::size_t>(out.variant)].myReskin_Job_Setting.NumberLevel;
  // 0 stands for the variant's last level; `firstLevel` has no such shorthand and must be at least
  // 1.
  if (out.lastLevel == 0) out.lastLevel = levels;
  if (out.firstLevel < 1 || out.lastLevel > levels || out.firstLevel > out.lastLevel)
    return fmt::format("--levels {}-{}: variant {} has levels 1 to {}", out.firstLevel, out.lastLevel,
                       out.variant, levels);
  // Checked before any worker starts, so a level without a scene stops the batch at once instead
  // of failing run by run.
  for (int level = out.firstLevel; level <= out.lastLevel; ++level)
    if (!data->levelSceneName(level))
      return fmt::format("level {} of variant {} has no scene", level, out.variant);
  // No names given means every fighter in the asset, so the list can still be empty at the end
  // only if the asset has none.
  if (out.fighters.empty())
    for (const CharacterData& c : data->charData) out.fighters.push_back(c.name);
  std::string known;
  for (const CharacterData& c : data->charData) known += (known.empty() ? "" : ", ") + c.name;
  for (const std::string& name : out.fighters)
    if (std::none_of(data->charData.begin(), data->charData.end(),
                     [&](const CharacterData& c) { return c.name == name; }))
      return fmt::format("--fighters: no fighter '{}' in LevelData (there are: {})", name.substr(0, 80),
                         known);
  if (out.fighters.empty()) return "LevelData holds no fighter";
  return {};
}

// Workers run this same binary, found through Linux's /proc link; an empty path means the link
// could not be read.
fs::path selfExecutable() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

// Starts one worker; its output goes to out.txt in its directory. -1 when it could not start.
pid_t startWorker(const fs::path& exe, int variant, Job& job) {
  // `mkdtemp` overwrites the X's in place, so it needs a writable string and not a temporary.
  std::string tmpl = (fs::temp_directory_path() / "kerbside-balance-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return -1;
  // Recorded before the fork, so that `run` can remove the directory if the fork fails.
  job.dir = tmpl;
  std::vector<std::string> args = {exe.string(),
                                   "--headless",
                                   "--bot",
                                   "--level",
                                   std::to_string(job.run.level),
                                   "--variant",
                                   std::to_string(variant),
                                   "--fighter",
                                   job.run.fighter,
                                   "--seed",
                                   std::to_string(job.run.seed),
                                   "--data-dir",
                                   (job.dir / "data").string(),
                                   "--trace",
                                   (job.dir / "trace.jsonl").string(),
                                   "--log-level",
                                   "error"};
  // The pointers lead into `args`, which must not change before `execv`; the null ends the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outPath = (job.dir / "out.txt").string();
  // Empties the stdio buffers so that the child does not inherit a copy of pending output.
  std::fflush(nullptr);
  const pid_t pid = fork();
  // Between fork and exec the child keeps to plain system calls, with `outPath` and `argv` built
  // beforehand: allocating here could hang if another thread held the heap's lock at the fork.
  if (pid == 0) {
    const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    ::execv(argv[0], argv.data());
    // Reached only when `execv` fails. `_exit` skips the exit handlers copied from the parent, and
    // `finish` then reports status 127 as a failed run.
    _exit(127);
  }
  return pid;
}

// A missing file reads as no lines and gives an empty text; a long line is cut to 200 bytes.
std::string lastLineOf(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last.substr(0, 200);
}

// Judges the exit status before the trace, since a worker that broke off may leave a partial one.
// Only status 0 with a readable trace reaches `readTrace`.
void finish(Job& job, int status) {
  std::ifstream trace(job.dir / "trace.jsonl");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    job.run.outcome = BalanceRun::Outcome::Failed;
    job.run.problem = WIFEXITED(status) ? fmt::format("the worker exited with status {}", WEXITSTATUS(status))
                                        : fmt::format("the worker was ended by signal {}", WTERMSIG(status));
    if (std::string last = lastLineOf(job.dir / "out.txt"); !last.empty()) job.run.problem += ": " + last;
  } else if (!trace) {
    job.run.outcome = BalanceRun::Outcome::Failed;
    job.run.problem = "the worker wrote no trace";
  } else {
    job.run.readTrace(trace);
  }
  if (job.run.outcome == BalanceRun::Outcome::Failed)
    kb::logError("BALANCE: level {}, {}, seed {}: {}", job.run.level, job.run.fighter, job.run.seed,
                 job.run.problem);
  // Comes last because the trace and out.txt live in this directory. A removal error is ignored
  // and leaves the result as it is.
  std::error_code ec;
  fs::remove_all(job.dir, ec);
}

void drawProgress(std::size_t done, std::size_t total, int lost, int failed) {
  constexpr int kWidth = 30;
  // 7 of 20 runs fill 30 * 7 / 20 = 10 cells, rounded down, so the bar is full only at the end. A
  // total of 0 counts as full, which avoids dividing by it.
  const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), '-');
  std::fprintf(stderr, "\rbalance [%s] %zu/%zu runs, %d lost, %d failed", bar.c_str(), done, total, lost,
               failed);
  if (done == total) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

bool writeFile(const fs::path& path, const std::string& what, const auto& writer) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) writer(out);
  // Flushing before the test brings out errors still waiting in the buffer, such as a full disk; a
  // failed open is caught by the same test.
  out.flush();
  if (!out) {
    kb::logError("BALANCE: cannot write the {} {}", what, path.string());
    return false;
  }
  return true;
}

}  // namespace

// 3 gives levels 3 to 3, 2-5 gives 2 to 5, and -5 fails for its empty head. `first` and `last` are
// set only on success, and `kMax` keeps both within an int.
std::string BalanceLab::parseLevelRange(std::string_view text, int& first, int& last) {
  constexpr std::int64_t kMax = 1'000'000;
  const auto dash = text.find('-');
  std::int64_t a = 0, b = 0;
  const std::string_view head = dash == std::string_view::npos ? text : text.substr(0, dash);
  if (head.empty()) return fmt::format("'{}' is not a level range A-B", text.substr(0, 80));
  if (std::string why = kb::parseIntegerText(head, 1, kMax, a); !why.empty()) return why;
  b = a;
  if (dash != std::string_view::npos)
    if (std::string why = kb::parseIntegerText(text.substr(dash + 1), 1, kMax, b); !why.empty()) return why;
  if (a > b) return fmt::format("'{}': the first level is after the last", text.substr(0, 80));
  first = static_cast<int>(a);
  last = static_cast<int>(b);
  return {};
}

// Returns 2 for unusable options or report directory, 1 when the executable is not found, a report
// cannot be written or a run failed, and 0 otherwise. Lost fights do not affect the status.
int BalanceLab::run(const BalanceOptions& requested) {
  BalanceOptions opt;
  if (std::string why = resolve(requested, opt); !why.empty()) {
    std::fprintf(stderr, "kerbside: --balance: %s\n", why.c_str());
    return 2;
  }
  const fs::path exe = selfExecutable();
  if (exe.empty()) {
    std::fprintf(stderr, "kerbside: --balance: cannot find the running executable\n");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(opt.reportDir, ec);
  if (ec || !fs::is_directory(opt.reportDir)) {
    std::fprintf(stderr, "kerbside: --balance: cannot make the report directory %s\n", opt.reportDir.c_str());
    return 2;
  }
  // Three levels, two fighters and five seeds make 30 jobs. The order set here is the order of the
  // rows in the CSV.
  std::vector<Job> jobs;
  for (int level = opt.firstLevel; level <= opt.lastLevel; ++level)
    for (const std::string& fighter : opt.fighters)
      for (int seed = 1; seed <= opt.seeds; ++seed) {
        Job j;
        j.run.level = level;
        j.run.fighter = fighter;
        j.run.seed = static_cast<std::uint64_t>(seed);
        jobs.push_back(std::move(j));
      }
  // `hardware_concurrency` may return 0 when the count is unknown, and with no slot the loop below
  // would never start a job.
  const int workers =
      opt.workers > 0 ? opt.workers : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const bool progress = ::isatty(2) == 1;
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0, done = 0;
  int lost = 0, failed = 0;
  if (progress) drawProgress(0, jobs.size(), 0, 0);
  while (done < jobs.size()) {
    // `next` moves on whether or not the start worked, so a job is tried once only.
    while (next < jobs.size() && static_cast<int>(running.size()) < workers) {
      Job& job = jobs[next];
      const pid_t pid = startWorker(exe, opt.variant, job);
      if (pid < 0) {
        job.run.outcome = BalanceRun::Outcome::Failed;
        job.run.problem = "the worker could not be started";
        kb::logError("BALANCE: level {}, {}, seed {}: {}", job.run.level, job.run.fighter, job.run.seed,
                     job.run.problem);
        // `finish` is not called for a job that never ran, so its directory is removed here.
        if (!job.dir.empty()) fs::remove_all(job.dir, ec);
        ++done, ++failed;
      } else {
        running[pid] = next;
      }
      ++next;
    }
    // Empty only when every remaining start failed; `done` then equals the job count and the outer
    // loop ends.
    if (running.empty()) continue;
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) break;  // no child left to wait for: nothing we started is still running
    auto it = running.find(pid);
    if (it == running.end()) continue;
    Job& job = jobs[it->second];
    // Erased at once, because the system may give the same process id to a later worker.
    running.erase(it);
    finish(job, status);
    ++done;
    if (job.run.outcome == BalanceRun::Outcome::Lost) ++lost;
    if (job.run.outcome == BalanceRun::Outcome::Failed) ++failed;
    if (progress) drawProgress(done, jobs.size(), lost, failed);
  }

  std::vector<BalanceRun> runs;
  for (Job& j : jobs) runs.push_back(std::move(j.run));
  const fs::path dir(opt.reportDir);
  // The page is not attempted once the CSV has failed; the console table below is printed either
  // way.
  const bool wrote = writeFile(dir / "balance.csv", "CSV",
                               [&](std::ostream& o) { BalanceCsv::write(o, opt.variant, runs); }) &&
                     writeFile(dir / "balance.html", "page",
                               [&](std::ostream& o) { BalanceHtml::write(o, opt.variant, runs); });
  std::printf("BALANCE: variant %d, %zu runs, %d lost, %d failed\n", opt.variant, runs.size(), lost, failed);
  std::printf("%-6s %-10s %5s %5s %9s %12s %12s %7s %8s\n", "level", "fighter", "runs", "won", "win rate",
              "median clear", "health left", "taken", "blocked");
  for (const BalanceSummary& s : BalanceSummary::of(runs))
    std::printf("%-6d %-10s %5d %5d %9s %12s %12s %7s %8s%s\n", s.level, s.fighter.c_str(), s.runs, s.won,
                BalanceSummary::shown(s.ran(), 100 * s.winRate, 0, "%", "-").c_str(),
                BalanceSummary::shown(s.medianClear >= 0, s.medianClear, 1, " s", "-").c_str(),
                BalanceSummary::shown(s.ran(), 100 * s.meanHpLeftShare, 0, "%", "-").c_str(),
                BalanceSummary::shown(s.ran(), s.meanTaken, 1, "", "-").c_str(),
                BalanceSummary::shown(s.ran(), s.meanBlocked, 1, "", "-").c_str(),
                s.failed ? fmt::format("  ({} failed)", s.failed).c_str() : "");
  if (wrote) std::printf("BALANCE: report in %s (balance.csv, balance.html)\n", dir.string().c_str());
  return !wrote ? 1 : failed > 0 ? 1 : 0;
}
