// The kerbside executable: parses the command line and runs the game.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "bot/ArenaBenchmark.h"
#include "bot/BalanceLab.h"
#include "bot/FighterBot.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GlobalPlayerData.h"
#include "game/LevelData.h"
#include "platform/anim/ClipViewer.h"
#include "platform/app/FrameStats.h"
#include "platform/app/NumberText.h"
#include "platform/app/Runner.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/SettingsStore.h"
#include "ui/FPSCounter.h"

namespace {

constexpr double kBotRunCapSeconds = 900.0;

// Numbers are checked as text, before CLI11 converts them: a finite value in the option's range, or
// exit 2 with one line (CLI11 alone lets "nan", "1e300" and a wrapped "-1" through), and a number
// that passes is handed on in plain decimal (CLI11 alone reads a leading zero as octal).
CLI::Validator realIn(double lo, double hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) {
        double v = 0;
        std::string why = kb::parseRealText(text, lo, hi, v);
        if (why.empty()) text = fmt::format("{}", v);
        return why;
      },
      "NUMBER");
}
CLI::Validator integerIn(std::int64_t lo, std::int64_t hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) {
        std::int64_t v = 0;
        std::string why = kb::parseIntegerText(text, lo, hi, v);
        // CLI11 reads "010" as octal: what it converts is the decimal value, written plainly.
        if (why.empty()) text = std::to_string(v);
        return why;
      },
      "INT");
}
CLI::Validator levelRange() {
  return CLI::Validator(
      [](std::string& text) {
        int first = 0, last = 0;
        return BalanceLab::parseLevelRange(text, first, last);
      },
      "A-B");
}
CLI::Validator unsignedInt() {
  return CLI::Validator(
      [](std::string& text) {
        std::uint64_t v = 0;
        std::string why = kb::parseUnsignedText(text, v);
        if (why.empty()) text = std::to_string(v);
        return why;
      },
      "UINT64");
}

// Every line goes to kerbside.log in the data directory; a run that cannot have one goes on without it.
void startLogFile(const std::string& dataDir) {
  const std::filesystem::path dir =
      dataDir.empty() ? kb::SettingsStore::defaultDirectory() : std::filesystem::path(dataDir);
  if (dir.empty()) return;
  if (std::string why = kb::openLogFile(dir); !why.empty()) kb::logWarning("LOG: no log file: {}", why);
}

// `--level N`: the scene of level N of the active variant, read from LevelData; N is stored as the
// current level once the run's settings store is open (the roster, the next level and the music read it).
bool prepareLevel(int level, kb::RunOptions& opt) {
  std::string scene;
  {
    kb::World probe(kb::WorldConfig{opt.seed, true});
    auto data = kb::Content::of(probe).loadData<LevelData>("LevelData");
    const std::string* name = data ? data->levelSceneName(level) : nullptr;
    if (!name) {
      kb::logError("kerbside: --level {}: the active variant has no such level", level);
      return false;
    }
    scene = *name;
  }
  opt.scene = scene;
  kb::RunHooks::onWorldCreated().push_back([level](kb::World&, const kb::RunOptions&) {
    GLOBAL_VALUE::currentLevel(level);
    return true;
  });
  return true;
}

// The catalogue fighter called `name` in `data`; nullptr when there is none (or no data).
const CharacterData* fighterNamed(const LevelData* data, const std::string& name) {
  if (!data) return nullptr;
  for (const CharacterData& c : data->charData)
    if (c.name == name) return &c;
  return nullptr;
}

// `--fighter NAME`: the catalogue fighter the level start places, as if the character selection had
// chosen it for this process (nothing is stored). An unknown name is refused at the door.
bool prepareFighter(const std::string& name, std::uint64_t seed) {
  {
    kb::World probe(kb::WorldConfig{seed, true});
    auto data = kb::Content::of(probe).loadData<LevelData>("LevelData");
    if (!fighterNamed(data.get(), name)) {
      std::string known;
      for (const CharacterData& c : data ? data->charData : std::vector<CharacterData>{})
        known += (known.empty() ? "" : ", ") + c.name;
      std::fprintf(stderr, "kerbside: --fighter: no fighter '%s' in LevelData (there are: %s)\n",
                   name.substr(0, 80).c_str(), known.c_str());
      return false;
    }
  }
  kb::RunHooks::onWorldCreated().push_back([name](kb::World& w, const kb::RunOptions&) {
    auto data = kb::Content::of(w).loadData<LevelData>("LevelData");
    const CharacterData* c = fighterNamed(data.get(), name);
    if (!c) {
      kb::logError("kerbside: --fighter {}: LevelData no longer holds it", name);
      return false;
    }
    GlobalPlayerData::Player1Prefab = c->Prefab;
    GlobalPlayerData::PlayerHUDPortrait = c->Icon;
    GlobalPlayerData::PlayerName = c->displayName();
    return true;
  });
  return true;
}

}  // namespace

int main(int argc, char** argv) try {
  kb::RunOptions opt;
  CLI::App app{"Kerbside - a side-scrolling street brawler"};
  app.add_flag("--headless", opt.headless, "No window, no GPU, no sound; fixed 1/60 s frames");
  app.add_option("--frames", opt.frames, "Run this many frames, then exit")
      ->transform(integerIn(0, kb::kMaxRunFrames));
  app.add_option("--seconds", opt.seconds,
                 "Run this many seconds (game frames of 1/60 s headless), then exit")
      ->transform(realIn(0, kb::kMaxRunSeconds));
  app.add_option("--seed", opt.seed, "Seed of the random source")->transform(unsignedInt());
  app.add_option("--scene", opt.scene, "Start in this scene (by name) instead of build index 0");
  int level = 0;
  app.add_option("--level", level, "Start level N of the active variant (with the chosen fighter)")
      ->transform(integerIn(1, 1'000'000));
  app.add_option("--build-index", opt.buildIndex, "Start at this build index")
      ->transform(integerIn(0, 1'000'000));
  std::string logLevel = "warning";
  app.add_option("--log-level", logLevel,
                 "Lowest level shown on the terminal: info, warning or error (default warning); the log "
                 "file kerbside.log in the data directory gets every line")
      ->check(CLI::IsMember({"info", "warning", "error"}));
  app.add_option("--trace", opt.tracePath, "Write a JSON-lines trace of every frame to FILE");
  app.add_option("--script", opt.scriptPath, "Run the timed commands of FILE");
  app.add_option("--data-dir", opt.dataDir, "Directory of the settings store (default: XDG data dir)");
  app.add_option("--screenshot", opt.screenshotPath, "Write a PNG of the last frame to FILE");
  app.add_option("--audio-out", opt.audioOutPath,
                 "Render the run's sound through the loopback output into the WAV FILE and print its levels");
  int variant = -1;
  app.add_option("--variant", variant, "Play game variant V of LevelData (default: its gameSelect)")
      ->transform(integerIn(0, 1000));
  std::string fighter;
  app.add_option("--fighter", fighter,
                 "Start levels with this catalogue fighter (a name in LevelData's charData)");
  bool balance = false;
  BalanceOptions lab;
  std::string levelText;
  app.add_flag(
      "--balance", balance,
      "Balance lab: the bot plays each level, fighter and seed in worker processes; writes a CSV and "
      "an HTML report");
  app.add_option("--levels", levelText, "Balance lab: levels A-B (default: every level of the variant)")
      ->check(levelRange());
  app.add_option("--fighters", lab.fighters, "Balance lab: fighters by catalogue name (default: all)");
  app.add_option("--seeds", lab.seeds, "Balance lab: seeds 1 to K per level and fighter (default 3)")
      ->transform(integerIn(1, 1000));
  app.add_option("--workers", lab.workers, "Balance lab: parallel worker processes (default: one per core)")
      ->transform(integerIn(1, 256));
  app.add_option("--report", lab.reportDir, "Balance lab: report directory (default balance-report)");
  bool bot = false;
  BenchOptions bench;
  bench.n = 0;
  app.add_option("--bench-n", bench.n,
                 "Benchmark: N enemies on a street sized for them, headless; prints RESULT")
      ->transform(integerIn(1, 100'000));
  app.add_option("--bench-frames", bench.frames, "Benchmark: frames to time (default 600)")
      ->transform(integerIn(1, 10'000'000));
  app.add_option("--bench-seed", bench.seed, "Benchmark: seed (default 1)")->transform(unsignedInt());
  app.add_option("--bench-physics-hz", bench.physicsHz, "Benchmark: physics steps per second (default 50)")
      ->transform(integerIn(1, 1000));
  app.add_flag("--bot", bot, "A simple player fights for you (a test tool and a demo)");
  bool touch = false;
  app.add_flag("--touch", touch, "Touch mode, as on a touch-screen device (keyboard and pad stay on)");
  bool frameStats = false;
  app.add_flag("--frame-stats", frameStats,
               "Windowed: run uncapped (no frame cap, no vsync) and print frame-time percentiles at exit");
  float renderScale = 0.0f;
  app.add_option("--render-scale", renderScale,
                 "Draw the 3D view at this fraction of the window's pixels, 0.25 to 1 (default: 1, or about "
                 "1280x720 pixels on GL ES or a software rasteriser)")
      ->transform(realIn(0.25, 1.0));
  int msaa = -1;
  app.add_option(
         "--msaa", msaa,
         "Multisampling of the window: 0 (none) to 16 samples (default 4, none on a software rasteriser)")
      ->transform(integerIn(0, 16));
  std::vector<int> windowSize;
  app.add_option("--window-size", windowSize,
                 "Window (and screenshot) size in pixels, W H (default 1280 720)")
      ->expected(2)
      ->check(CLI::Range(320, 7680));
  bool showFps = false;
  app.add_flag("--show-fps", showFps, "Show the frame-rate counter in levels");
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
  kb::LogLevel terminalLevel = kb::LogLevel::Warning;
  if (kb::parseLogLevel(logLevel, terminalLevel)) kb::setTerminalLogLevel(terminalLevel);
  startLogFile(opt.dataDir);
  const bool labOptions = !levelText.empty() || !lab.fighters.empty() || app.count("--seeds") ||
                          app.count("--workers") || app.count("--report");
  if (labOptions && !balance) {
    std::fprintf(stderr,
                 "kerbside: --levels, --fighters, --seeds, --workers and --report go with --balance\n");
    return 2;
  }
  if (balance) {
    if (level > 0 || !opt.scene.empty() || opt.buildIndex >= 0 || !fighter.empty()) {
      std::fprintf(stderr,
                   "kerbside: --balance chooses its own levels and fighters (drop --level, --scene, "
                   "--build-index and --fighter)\n");
      return 2;
    }
    if (!levelText.empty()) BalanceLab::parseLevelRange(levelText, lab.firstLevel, lab.lastLevel);
    lab.variant = variant;
    const int status = BalanceLab::run(lab);
    kb::closeLogFile();
    return status;
  }
  if (variant >= 0) LevelData::variantOverride = variant;
  if (bench.n > 0) return runArenaBenchmark(bench);
  if (viewClip.size() == 2) return kb::runClipViewer(viewClip[0], viewClip[1], opt.screenshotPath) ? 0 : 1;
  if (opt.headless && opt.frames < 0 && opt.seconds < 0) {
    if (bot) {
      // The bot ends the run once the fight or the level is decided; the cap only stops a stalemate.
      opt.seconds = kBotRunCapSeconds;
    } else {
      std::fprintf(stderr, "kerbside: headless run without --frames or --seconds; running 10 seconds\n");
      opt.seconds = 10;
    }
  }
  if (level > 0) {
    if (!opt.scene.empty() || opt.buildIndex >= 0) {
      std::fprintf(stderr, "kerbside: --level cannot be combined with --scene or --build-index\n");
      return 2;
    }
    if (!prepareLevel(level, opt)) return 2;
  }
  if (!fighter.empty() && !prepareFighter(fighter, opt.seed)) return 2;
  if (bot) FighterBot::installInRunner();
  if (touch) kb::Input::instance().setTouchScreenOverride(true);
  if (frameStats) kb::installFrameStats();
  if (renderScale > 0.0f) kb::RenderSystem::windowSettings().renderScale = renderScale;
  if (msaa >= 0) kb::RenderSystem::windowSettings().msaaSamples = msaa;
  if (windowSize.size() == 2) {
    kb::RenderSystem::windowSettings().width = windowSize[0];
    kb::RenderSystem::windowSettings().height = windowSize[1];
  }
  if (showFps) FPSCounter::forceShow = true;
  const int status = kb::run(opt);
  kb::closeLogFile();
  return status;
} catch (const std::exception& e) {
  // Nothing the game does is meant to throw this far; report it plainly rather than abort.
  std::fprintf(stderr, "kerbside: stopped by an unexpected error: %s\n", e.what());
  return 1;
}
