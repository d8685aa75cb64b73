// The kerbside executable: parses the command line and runs the game.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "bot/ArenaBenchmark.h"
#include "bot/FighterBot.h"
#include "platform/anim/ClipViewer.h"
#include "platform/app/Runner.h"

int main(int argc, char** argv) {
  kb::RunOptions opt;
  CLI::App app{"Kerbside - a side-scrolling street brawler"};
  app.add_flag("--headless", opt.headless, "No window, no GPU, no sound; fixed 1/60 s frames");
  app.add_option("--frames", opt.frames, "Run this many frames, then exit")->check(CLI::NonNegativeNumber);
  app.add_option("--seconds", opt.seconds,
                 "Run this many seconds (game frames of 1/60 s headless), then exit")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--seed", opt.seed, "Seed of the random source");
  app.add_option("--scene", opt.scene, "Start in this scene (by name) instead of build index 0");
  app.add_option("--level", opt.buildIndex, "Start at this build index")->check(CLI::NonNegativeNumber);
  app.add_option("--trace", opt.tracePath, "Write a JSON-lines trace of every frame to FILE");
  app.add_option("--script", opt.scriptPath, "Run the timed commands of FILE");
  app.add_option("--data-dir", opt.dataDir, "Directory of the settings store (default: XDG data dir)");
  app.add_option("--screenshot", opt.screenshotPath, "Write a PNG of the last frame to FILE");
  bool bot = false;
  BenchOptions bench;
  bench.n = 0;
  app.add_option("--bench-n", bench.n, "Benchmark: N enemies on a street sized for them, headless; prints RESULT")
      ->check(CLI::PositiveNumber);
  app.add_option("--bench-frames", bench.frames, "Benchmark: frames to time (default 600)")
      ->check(CLI::PositiveNumber);
  app.add_option("--bench-seed", bench.seed, "Benchmark: seed (default 1)");
  app.add_option("--bench-physics-hz", bench.physicsHz, "Benchmark: physics steps per second (default 50)")
      ->check(CLI::Range(1, 1000));
  app.add_flag("--bot", bot, "A simple player fights for you (a test tool and a demo)");
  std::vector<std::string> viewClip;
  app.add_option("--view-clip", viewClip,
                 "Show CLIP playing on RIG (names or .json paths); with --screenshot, a contact sheet")
      ->expected(2);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 prints help with status 0 and errors with its own code; bad arguments exit with 2.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (bench.n > 0) return runArenaBenchmark(bench);
  if (viewClip.size() == 2) return kb::runClipViewer(viewClip[0], viewClip[1], opt.screenshotPath) ? 0 : 1;
  if (opt.headless && opt.frames < 0 && opt.seconds < 0) {
    std::fprintf(stderr, "kerbside: headless run without --frames or --seconds; running 10 seconds\n");
    opt.seconds = 10;
  }
  if (bot) FighterBot::installInRunner();
  return kb::run(opt);
}
