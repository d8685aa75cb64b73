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
#include "platform/app/ContentHash.h"
#include "platform/app/FrameStats.h"
#include "platform/app/NumberText.h"
#include "platform/app/ReplayLauncher.h"
#include "platform/app/ReplayPlayer.h"
#include "platform/app/ReplayRecorder.h"
#include "platform/app/ReplayRing.h"
#include "platform/app/Runner.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/SettingsStore.h"
#include "ui/FPSCounter.h"
#include "ui/Panel_Fly_Controler.h"

namespace {

// Game-time limit given to a headless bot run that names neither --frames nor --seconds; at 1/60 s
// a frame this is 54,000 frames.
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
  // With neither --data-dir nor a default directory there is nowhere to put the log, so the run
  // goes on silently.
  if (dir.empty()) return;
  // openLogFile returns the reason for a failure, or an empty string on success.
  if (std::string why = kb::openLogFile(dir); !why.empty()) kb::logWarning("LOG: no log file: {}", why);
}

// `--level N`: the scene of level N of the active variant, read from LevelData; N is stored as the
// current level once the run's settings store is open (the roster, the next level and the music read it).
bool prepareLevel(int level, kb::RunOptions& opt) {
  std::string scene;
  {
    // A short-lived world, needed only to load LevelData before the run has a world of its own.
    // The block ends it before kb::run starts, which is why the scene name is copied out into a
    // string declared outside.
    kb::World probe(kb::WorldConfig{opt.seed, true});
    auto data = kb::Content::of(probe).loadData<LevelData>("LevelData");
    const std::string* name = data ? data->levelSceneName(level) : nullptr;
    // Null covers both cases: LevelData did not load, or it has no scene for this level.
    if (!name) {
      kb::logError("kerbside: --level {}: the active variant has no such level", level);
      return false;
    }
    scene = *name;
  }
  opt.scene = scene;
  // The hook runs after this function has returned, so it captures level by value.
  kb::RunHooks::onWorldCreated().push_back([level](kb::World&, const kb::RunOptions&) {
    GLOBAL_VALUE::currentLevel(level);
    return true;
  });
  return true;
}

// The catalogue fighter called `name` in `data`; nullptr when there is none (or no data).
const CharacterData* fighterNamed(const LevelData* data, const std::string& name) {
  if (!data) return nullptr;
  // Exact, case-sensitive match; the first entry wins if a name occurs twice. The returned pointer
  // refers into data->charData, so the caller must keep data loaded while using it.
  for (const CharacterData& c : data->charData)
    if (c.name == name) return &c;
  return nullptr;
}

// `--fighter NAME`: the catalogue fighter the level start places, as if the character selection had
// chosen it for this process (nothing is stored). An unknown name is refused at the door.
bool prepareFighter(const std::string& name, std::uint64_t seed) {
  {
    // As in prepareLevel, a temporary world lets the name be checked before the run starts, so a
    // typing error ends with a message and the list of valid names.
    kb::World probe(kb::WorldConfig{seed, true});
    auto data = kb::Content::of(probe).loadData<LevelData>("LevelData");
    if (!fighterNamed(data.get(), name)) {
      std::string known;
      // Missing data is replaced by an empty list, so the message below can still be printed, just
      // without names.
      for (const CharacterData& c : data ? data->charData : std::vector<CharacterData>{})
        known += (known.empty() ? "" : ", ") + c.name;
      // The echoed name is cut to 80 bytes to keep the message short, however long the argument
      // was.
      std::fprintf(stderr, "kerbside: --fighter: no fighter '%s' in LevelData (there are: %s)\n",
                   name.substr(0, 80).c_str(), known.c_str());
      return false;
    }
  }
  // Only the name is carried over from the check. The entry is looked up again in the run's own
  // world, because the probe's data went out of scope with its block.
  kb::RunHooks::onWorldCreated().push_back([name](kb::World& w, const kb::RunOptions&) {
    auto data = kb::Content::of(w).loadData<LevelData>("LevelData");
    const CharacterData* c = fighterNamed(data.get(), name);
    if (!c) {
      kb::logError("kerbside: --fighter {}: LevelData no longer holds it", name);
      return false;
    }
    // Prefab, portrait and shown name are set together, so the fighter placed in the level and the
    // HUD describe the same catalogue entry.
    GlobalPlayerData::Player1Prefab = c->Prefab;
    GlobalPlayerData::PlayerHUDPortrait = c->Icon;
    GlobalPlayerData::PlayerName = c->displayName();
    return true;
  });
  return true;
}

// Where a replay is re-run: a fresh data directory holding the settings the recording started with
// (and its script), so a replay neither reads nor changes the player's own progress.
struct ReplayScratch {
  std::filesystem::path dir;
  ~ReplayScratch() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

bool writeFile(const std::filesystem::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// Reads the replay at `path` and refuses it with one line when it cannot be re-run here: 0 fine,
// else the exit status.
int loadReplay(const std::string& path, kb::ReplayData& data) {
  std::string error;
  if (!kb::ReplayReader::read(path, data, error)) {
    std::printf("REPLAY BAD FILE: %s: %s\n", path.c_str(), error.c_str());
    return 2;
  }
  const kb::ReplayHeader& h = data.header;
  if (h.game != kb::gameVersionText()) {
    std::printf("REPLAY REFUSED: %s: recorded by %s; this is %s\n", path.c_str(),
                h.game.substr(0, 40).c_str(), kb::gameVersionText().c_str());
    return 2;
  }
  if (h.contentHash != kb::gameContentHash()) {
    std::printf("REPLAY REFUSED: %s: recorded with other content (hash %s; this game's is %s)\n",
                path.c_str(), h.contentHash.substr(0, 16).c_str(), kb::gameContentHash().c_str());
    return 2;
  }
  if (data.frameCount == 0) {
    std::printf("REPLAY BAD FILE: %s: holds no frames (the recording stopped before its first flush)\n",
                path.c_str());
    return 2;
  }
  return 0;
}

bool startFromRecordedSettings(const kb::ReplayHeader& h, const std::string& dataDir) {
  const std::filesystem::path dir =
      dataDir.empty() ? kb::SettingsStore::defaultDirectory() : std::filesystem::path(dataDir);
  if (dir.empty()) return true;  // an in-memory store starts empty, as the recording's did
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = dir / kb::SettingsStore::kFileName;
  if (std::filesystem::exists(file, ec))
    std::filesystem::copy_file(file, dir / "settings.json.before-continue",
                               std::filesystem::copy_options::overwrite_existing, ec);
  if (h.store.empty()) {
    std::filesystem::remove(file, ec);
    return true;
  }
  const std::filesystem::path part = dir / "settings.json.continue-part";
  if (!writeFile(part, h.store)) {
    std::fprintf(stderr, "kerbside: --continue: cannot write the settings in '%s'\n", dir.string().c_str());
    return false;
  }
  std::filesystem::rename(part, file, ec);
  return !ec;
}

bool makeScratch(const kb::ReplayHeader& h, ReplayScratch& scratch, kb::RunOptions& opt) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kerbside-replay-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "kerbside: cannot make a temporary directory for the replay\n");
    return false;
  }
  scratch.dir = pattern;
  if (!h.store.empty() && !writeFile(scratch.dir / kb::SettingsStore::kFileName, h.store)) return false;
  if (!h.script.empty()) {
    opt.scriptPath = (scratch.dir / "replay.script").string();
    if (!writeFile(opt.scriptPath, h.script)) return false;
  }
  opt.dataDir = scratch.dir.string();
  return true;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Mesa's software GL driver keeps a few allocations per screen that it never frees; LeakSanitizer
// reports them at exit of a sanitizer build that drew a frame (a screenshot). They are the driver's.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks this hook up by this exact name.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libEGL_mesa\n"
         "leak:libGLX_mesa\n";
}
#endif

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
  std::string recordPath, replayPath, verifyPath, continuePath;
  std::int64_t continueAt = 0;
  app.add_option(
      "--continue", continuePath,
      "Re-run the replay FILE as fast as it goes up to its last frame (or --at), then play on from "
      "there with the pause panel open; the run records itself as a game started from the menu");
  app.add_option("--at", continueAt, "With --continue: the frame to play on from")
      ->check(integerIn(1, kb::kMaxRunFrames));
  app.add_option("--record", recordPath,
                 "Record the run (its start and every frame's input) to the replay FILE");
  app.add_option("--replay", replayPath, "Play the replay FILE back (in a window, or with --headless)");
  app.add_option("--verify", verifyPath,
                 "Re-run the replay FILE headless and check its digests: prints OK with the outcome, or the "
                 "first frame where the runs part (exit 1)");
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
  if (int(!recordPath.empty()) + int(!replayPath.empty()) + int(!verifyPath.empty()) +
          int(!continuePath.empty()) >
      1) {
    std::fprintf(stderr, "kerbside: --record, --replay, --verify and --continue go one at a time\n");
    return 2;
  }
  if (continueAt > 0 && continuePath.empty()) {
    std::fprintf(stderr, "kerbside: --at goes with --continue\n");
    return 2;
  }
  const std::string& playback = !verifyPath.empty()   ? verifyPath
                                : !replayPath.empty() ? replayPath
                                                      : continuePath;
  const bool continuing = !continuePath.empty();
  auto replay = std::make_shared<kb::ReplayData>();
  ReplayScratch scratch;
  if (!playback.empty()) {
    if (level > 0 || !opt.scene.empty() || opt.buildIndex >= 0 || !fighter.empty() || variant >= 0 || bot ||
        touch || app.count("--seed") || !opt.scriptPath.empty()) {
      std::fprintf(stderr,
                   "kerbside: a replay starts as it was recorded (drop --level, --scene, --build-index, "
                   "--fighter, --variant, --seed, --bot, --touch and --script)\n");
      return 2;
    }
    if (!continuing && (!opt.dataDir.empty() || opt.frames >= 0 || opt.seconds >= 0)) {
      std::fprintf(stderr,
                   "kerbside: --replay and --verify run as long as the recording, in a data directory "
                   "of their own (drop --data-dir, --frames and --seconds)\n");
      return 2;
    }
    if (const int refused = loadReplay(playback, *replay)) return refused;
    kb::ReplayLauncher::enabled() = false;
    const kb::ReplayHeader& h = replay->header;
    opt.seed = h.seed;
    level = h.level;
    if (level == 0) opt.scene = h.scene;
    opt.buildIndex = level == 0 ? h.buildIndex : -1;
    fighter = h.fighter;
    variant = h.variant;
    bot = h.bot;
    touch = h.touch;
    if (!verifyPath.empty()) opt.headless = true;
    if (h.windowWidth > 0 && h.windowHeight > 0) windowSize = {h.windowWidth, h.windowHeight};
    if (continuing) {
      if (continueAt > replay->frameCount) {
        std::printf("REPLAY BAD FILE: %s: --at %lld is past its last frame %lld\n", playback.c_str(),
                    static_cast<long long>(continueAt), static_cast<long long>(replay->frameCount));
        return 2;
      }
      // Played on in the player's own data directory, which starts again from the settings the
      // recording started with (the re-run makes the same changes again); the settings as they were
      // are kept beside them.
      if (!startFromRecordedSettings(h, opt.dataDir)) return 1;
      // --frames and --seconds count from the frame it plays on from.
      const std::int64_t stop = continueAt > 0 ? continueAt : replay->frameCount;
      if (opt.frames >= 0) opt.frames += stop;
      if (opt.seconds >= 0) opt.seconds += double(stop) / 60.0;
      kb::ReplayLauncher::enabled() = true;
      // A killed run, once continued, lives on in this run's own recording: it is not offered again.
      const std::filesystem::path from(playback);
      std::error_code ec;
      if (from.filename() == kb::ReplayRing::kInterruptedName &&
          from.parent_path().filename() == kb::ReplayRing::kFolder)
        std::filesystem::remove(from, ec);
    } else {
      if (!makeScratch(h, scratch, opt)) return 1;
      // The player stops the run after the last recorded frame; this only bounds it.
      opt.frames = replay->frameCount + 1;
    }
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
  if (!recordPath.empty()) {
    kb::ReplayHeader base;
    base.level = level;
    base.fighter = fighter;
    base.variant = variant;
    base.bot = bot;
    base.touch = touch;
    kb::ReplayRecorder::installInRunner(recordPath, base);
  }
  if (recordPath.empty() && (playback.empty() || continuing) && level == 0 && opt.scene.empty() &&
      opt.buildIndex < 0) {
    // The game as a player starts it: its levels go to the replay ring of the data directory.
    kb::ReplayHeader base;
    base.fighter = fighter;
    base.variant = variant;
    base.bot = bot;
    base.touch = touch;
    kb::ReplayRing::installInRunner(base);
  }
  // The trace's events feed the game-over screen's card of blows taken: keep them in every run (a
  // trace without a file builds no lines).
  kb::RunHooks::onWorldCreated().push_back([](kb::World& world, const kb::RunOptions&) {
    kb::ReplayRecorder::ensureDigests(world);
    return true;
  });
  std::shared_ptr<kb::ReplayVerdict> verdict;
  if (continuing) {
    kb::ReplayPlayer::installResume(
        replay, continueAt, [path = playback](kb::World&, const kb::ReplayVerdict& v) {
          kb::ReplayLauncher::enabled() = true;
          if (v.divergedAt != 0)
            kb::logWarning("CONTINUE: the re-run parted from {} at frame {}; playing on from where it is",
                           path, v.divergedAt);
          std::printf("CONTINUE: %s: at frame %lld, %lld digests match%s\n", path.c_str(),
                      static_cast<long long>(v.framesRun), static_cast<long long>(v.digestsMatched),
                      v.divergedAt != 0 ? " (the re-run parted from the recording)" : "");
          std::fflush(stdout);
          if (Panel_Fly_Controler* panel = Panel_Fly_Controler::instance.get()) panel->btnPause_Game();
        });
  } else if (!playback.empty())
    verdict = kb::ReplayPlayer::installInRunner(
        replay, verifyPath.empty() ? kb::ReplayPlayer::Mode::Watch : kb::ReplayPlayer::Mode::Verify,
        opt.screenshotPath.empty());
  int status = kb::run(opt);
  if (verdict && !continuing) {
    const std::string line = kb::ReplayPlayer::verdictLine(playback, *replay, *verdict);
    std::printf("%s\n", line.c_str());
    if (line.rfind("REPLAY OK", 0) != 0 && status == 0) status = 1;
  }
  kb::closeLogFile();
  return status;
} catch (const std::exception& e) {
  // Nothing the game does is meant to throw this far; report it plainly rather than abort.
  std::fprintf(stderr, "kerbside: stopped by an unexpected error: %s\n", e.what());
  return 1;
}
