/*
 * Checks timed text scripts from parsing through to whole headless runs. The parse tests read back
 * a script's commands or its error text, the execute test applies single commands straight to a
 * World, and the runner tests call run() and judge it by its return status, its log and the trace
 * it leaves. Scripts, traces and logs pass between a test and run() as files in one temp directory
 * per process, so a script has to be fully written before run() is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/Runner.h"
#include "platform/app/Script.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace kb;

namespace {

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte trace comparison needs.
// A file that can't be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The process id in the directory name keeps test processes running at the same time apart. Within
// one process the directory is shared, so tests need different file names. Only the directory is
// created here, not the named file.
std::filesystem::path tempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("kb_app_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(ScriptParse, GoodAndBadLines) {
  // commands is compared only when ok is true, and errorPart only when it is false; the other one
  // is a placeholder.
  struct Case {
    const char* text;
    bool ok;
    std::size_t commands;
    const char* errorPart;
  };
  const Case cases[] = {
      {"", true, 0, ""},
      {"# comment\n\n  1.5 log hello\n", true, 1, ""},
      {"2 timescale 0\n1 log a\n", true, 2, ""},
      {"x log a\n", false, 0, "line 1: expected a time"},
      {"1 log a\n-2 log b\n", false, 0, "line 2"},
      {"3\n", false, 0, "missing command"},
      // Times and numbers that would reach the clock as NaN, infinity or an overflow.
      {"nan log a\n", false, 0, "line 1: expected a time in seconds, found 'nan' is not a finite"},
      {"1 log a\ninf quit\n", false, 0, "line 2: expected a time"},
      {"1e300 quit\n", false, 0, "outside"},
      {"1 timescale 1e12\n", false, 0, "timescale needs a number in [0, 100]"},
      {"1 timescale nan\n", false, 0, "not a finite number"},
      {"0 timescale 100\n", true, 1, ""},
      // Every command is checked at load, not when its time comes.
      {"1 log a\n500 dance\n", false, 0, "line 2: unknown command 'dance'"},
      {"1 message\n", false, 0, "line 1: message needs an object name"},
  };
  for (const auto& c : cases) {
    Script s;
    std::string error;
    EXPECT_EQ(s.parse(c.text, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(s.commands().size(), c.commands) << c.text;
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
  // The input is in reverse time order, so finding "log a" first shows that parse() sorts by time.
  Script sorted;
  std::string e;
  ASSERT_TRUE(sorted.parse("2 log b\n1 log a\n", e));
  EXPECT_EQ(sorted.commands()[0].text, "log a") << "commands run in time order";
}

TEST(ScriptParse, ALongBadTokenIsQuotedToEightyCharacters) {
  Script s;
  std::string error;
  // The bad token is 3000 bytes long, so an error under 160 characters must have cut it, while the
  // byte count still gives the full size.
  ASSERT_FALSE(s.parse("1 " + std::string(3000, 'z') + "\n", error));
  EXPECT_LT(error.size(), 160u) << error;
  EXPECT_NE(error.find("(3000 bytes)"), std::string::npos) << error;
  ASSERT_FALSE(s.parse("1 log " + std::string(5000, 'z') + "\n", error)) << "lines have a length cap";
  EXPECT_NE(error.find("longer than"), std::string::npos) << error;
}

TEST(ScriptExecute, BuiltInCommandsAndErrors) {
  World world;
  LogCapture logs;
  std::string error;
  EXPECT_TRUE(Script::execute(world, "log Hello there", error));
  EXPECT_TRUE(logs.contains("Hello there"));
  EXPECT_TRUE(Script::execute(world, "timescale 0.25", error));
  EXPECT_FLOAT_EQ(world.clock().timeScale(), 0.25f);
  EXPECT_FALSE(Script::execute(world, "timescale -1", error));
  EXPECT_FALSE(Script::execute(world, "timescale fast", error));
  EXPECT_FALSE(Script::execute(world, "timescale 1e12", error));
  EXPECT_FLOAT_EQ(world.clock().timeScale(), 0.25f) << "refused scales leave the clock alone";
  // 1e39 is above the largest float, about 3.4e38.
  EXPECT_TRUE(Script::execute(world, "message Nobody Add 1e39", error)) << "a float arg out of range is text";
  EXPECT_FALSE(Script::execute(world, "message", error));
  EXPECT_TRUE(Script::execute(world, "message Nobody Death", error))
      << "a missing receiver is logged, not an error";
  EXPECT_TRUE(logs.contains("no active object named 'Nobody'"));
  EXPECT_FALSE(Script::execute(world, "dance", error));
  EXPECT_NE(error.find("unknown command"), std::string::npos);
}

TEST(Runner, SameSeedGivesByteIdenticalTracesAndOtherSeedsDiffer) {
  setLogEcho(false);
  auto a = tempPath("a.jsonl"), b = tempPath("b.jsonl"), c = tempPath("c.jsonl");
  RunOptions opt;
  opt.headless = true;
  opt.seconds = 3;
  opt.scene = "Smoke";
  opt.seed = 7;
  opt.tracePath = a.string();
  ASSERT_EQ(run(opt), 0);
  opt.tracePath = b.string();
  ASSERT_EQ(run(opt), 0);
  opt.seed = 8;
  opt.tracePath = c.string();
  ASSERT_EQ(run(opt), 0);
  const std::string ta = readFile(a), tb = readFile(b), tc = readFile(c);
  // Two missing or empty traces would also compare equal, so the size is checked before the
  // contents.
  EXPECT_GT(ta.size(), 1000u);
  EXPECT_EQ(ta, tb);
  EXPECT_NE(ta, tc);
  // 3 s at 60 frames a second is 180 frames.
  EXPECT_NE(ta.find("\"frame\":180,"), std::string::npos) << "3 s of 1/60 s frames";
  EXPECT_NE(ta.find(".ready\",true"), std::string::npos) << "routines publish into the trace";
}

TEST(Runner, BadFilesAndScenesExitWithStatusTwo) {
  setLogEcho(false);
  RunOptions opt;
  opt.headless = true;
  opt.frames = 2;
  opt.scriptPath = "/nonexistent/script.txt";
  EXPECT_EQ(run(opt), 2);
  // Each bad option is cleared before the next is set, so every status 2 comes from one cause
  // alone.
  opt.scriptPath.clear();
  opt.tracePath = "/nonexistent/dir/t.jsonl";
  EXPECT_EQ(run(opt), 2);
  opt.tracePath.clear();
  opt.scene = "NoSuchScene";
  EXPECT_EQ(run(opt), 2);
}

TEST(Runner, BadScriptsAndRunTimesFailBeforeTheFirstFrame) {
  setLogEcho(false);
  auto dir = tempPath("a-directory");
  std::filesystem::create_directories(dir);
  auto badKey = tempPath("bad-key.txt"), badAxis = tempPath("bad-axis.txt");
  // The unnamed stream closes at the end of the statement, so the file is complete before run()
  // opens it. The bad key is due at 200 s in a 1 s run, so it can only be reported by a check made
  // at load.
  std::ofstream(badKey) << "0.5 key down left\n200 key down hyperspace\n";
  std::ofstream(badAxis) << "1 axis \"Joypad Left-Right\" 1e39\n";
  struct Case {
    std::string script;
    double seconds;
    const char* logPart;
  };
  const Case cases[] = {
      {dir.string(), 1, "not a regular file"},
      {"/dev/zero", 1, "not a regular file"},
      {badKey.string(), 1, "line 2: unknown key name 'hyperspace'"},
      {badAxis.string(), 1, "line 1: axis value '1e39'"},
      {"", std::nan(""), "run time nan s is not a finite number"},
      {"", 1e300, "not a finite number in [0, 10000000]"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps an earlier case's message from satisfying this one. The
    // text matters because all the cases return the same status 2.
    LogCapture logs;
    RunOptions opt;
    opt.headless = true;
    opt.scene = "Smoke";
    opt.scriptPath = c.script;
    opt.seconds = c.seconds;
    EXPECT_EQ(run(opt), 2) << c.script << " " << c.seconds;
    EXPECT_TRUE(logs.contains(c.logPart)) << logs.text();
  }
}

TEST(Runner, ScriptCommandsRunAtTheirTimeAndQuitEndsTheRun) {
  setLogEcho(false);
  auto script = tempPath("s.txt"), trace = tempPath("s.jsonl");
  {
    // The inner scope closes the stream, and so writes out the script, before run() reads it.
    std::ofstream out(script);
    out << "0.5 message Walker0 Bump 5\n1.0 quit\n";
  }
  RunOptions opt;
  opt.headless = true;
  // Only an upper limit: without the quit at 1.0 s the run would last 1800 frames.
  opt.seconds = 30;
  opt.scene = "Smoke";
  opt.scriptPath = script.string();
  opt.tracePath = trace.string();
  EXPECT_EQ(run(opt), 0);
  std::string t = readFile(trace);
  EXPECT_NE(t.find("[\"Walker0.bumps\",5]"), std::string::npos);
  std::size_t lines = std::count(t.begin(), t.end(), '\n');
  EXPECT_EQ(lines, 61u) << "quit at 1.0 s ends the run after that frame";
}

TEST(Runner, AHeadlessRunFoldsRepeatedLogLinesByItsOwnSecondsWithExactCounts) {
  setLogEcho(false);
  auto script = tempPath("fold.txt");
  const auto logDir = tempPath("fold-log");
  // Clears what an earlier process with the same id may have left, which would upset the exact
  // counts below.
  std::filesystem::remove_all(logDir);
  {
    // Ten lines a second for six seconds of the run, which takes far less of the machine's time.
    std::ofstream out(script);
    // The times run from 0.05 to 5.95 s, so all 60 lines are logged before the quit at 6.5 s.
    for (int i = 0; i < 60; ++i) out << (0.05 + 0.1 * i) << " log BOT: still looking for a target\n";
    out << "6.5 quit\n";
  }
  ASSERT_EQ(openLogFile(logDir), "");
  RunOptions opt;
  opt.headless = true;
  opt.seconds = 10;
  opt.scene = "Smoke";
  opt.scriptPath = script.string();
  EXPECT_EQ(run(opt), 0);
  closeLogFile();
  const std::string file = readFile(logDir / "kerbside.log");
  std::filesystem::remove_all(logDir);
  const std::string line = "BOT: still looking for a target";
  int shown = 0, folded = 0;
  // rest is what follows the message on its line. Nothing means the message itself was shown; a
  // bracketed number is a summary standing for that many folded repeats; other text fails the
  // test.
  for (std::size_t at = file.find(line); at != std::string::npos; at = file.find(line, at + 1)) {
    const std::size_t end = file.find('\n', at);
    const std::string rest = file.substr(at + line.size(), end - at - line.size());
    int more = 0;
    if (rest.empty())
      ++shown;
    else if (std::sscanf(rest.c_str(), " [%d more like this in", &more) == 1)
      folded += more;
    else
      ADD_FAILURE() << rest;
  }
  EXPECT_EQ(shown, 6) << "once a second of the run\n" << file;
  // With 6 lines shown, the summaries must add up to the other 54.
  EXPECT_EQ(shown + folded, 60) << "every line accounted for\n" << file;
}

}  // namespace
