#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/Runner.h"
#include "platform/app/Script.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace kb;

namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::filesystem::path tempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("kb_app_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(ScriptParse, GoodAndBadLines) {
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
  Script sorted;
  std::string e;
  ASSERT_TRUE(sorted.parse("2 log b\n1 log a\n", e));
  EXPECT_EQ(sorted.commands()[0].text, "log a") << "commands run in time order";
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
  EXPECT_FALSE(Script::execute(world, "message", error));
  EXPECT_TRUE(Script::execute(world, "message Nobody Death", error)) << "a missing receiver is logged, not an error";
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
  EXPECT_GT(ta.size(), 1000u);
  EXPECT_EQ(ta, tb);
  EXPECT_NE(ta, tc);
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
  opt.scriptPath.clear();
  opt.tracePath = "/nonexistent/dir/t.jsonl";
  EXPECT_EQ(run(opt), 2);
  opt.tracePath.clear();
  opt.scene = "NoSuchScene";
  EXPECT_EQ(run(opt), 2);
}

TEST(Runner, ScriptCommandsRunAtTheirTimeAndQuitEndsTheRun) {
  setLogEcho(false);
  auto script = tempPath("s.txt"), trace = tempPath("s.jsonl");
  {
    std::ofstream out(script);
    out << "0.5 message Walker0 Bump 5\n1.0 quit\n";
  }
  RunOptions opt;
  opt.headless = true;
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

}  // namespace
