#include "platform/app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/ads/HouseAdsScript.h"
#include "platform/app/SceneCatalog.h"
#include "platform/app/Script.h"
#include "platform/app/SmokeScene.h"
#include "platform/app/TraceWriter.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/SettingsStore.h"

namespace kb {

std::vector<std::function<bool(World&, const RunOptions&)>>& RunHooks::onWorldCreated() {
  static std::vector<std::function<bool(World&, const RunOptions&)>> v;
  return v;
}
std::vector<std::function<bool(World&)>>& RunHooks::onFrameEnd() {
  static std::vector<std::function<bool(World&)>> v;
  return v;
}
std::function<std::int64_t(std::int64_t)>& RunHooks::frameDelta() {
  static std::function<std::int64_t(std::int64_t)> f;
  return f;
}
std::function<std::int64_t()>& RunHooks::framePace() {
  static std::function<std::int64_t()> f;
  return f;
}
std::vector<std::function<void(World&)>>& RunHooks::onRunEnd() {
  static std::vector<std::function<void(World&)>> v;
  return v;
}

namespace {
// Input commands of scripts go through the same path as device events (queued for the poll phase).
void addInputScriptCommands() {
  // Handlers outlive a single run, so a second run() must not add them again.
  static bool added = false;
  if (added) return;
  added = true;
  auto isInput = [](std::string_view command) {
    std::string_view verb = command.substr(0, command.find_first_of(" \t"));
    return verb == "key" || verb == "axis" || verb == "pointer";
  };
  // The first callback queues the command when it is executed; the second only parses it, so a
  // script can be checked without causing input. For other verbs both return true with `handled`
  // untouched, which leaves the command to other handlers.
  Script::addHandler(
      [isInput](World&, std::string_view command, bool& handled, std::string& error) {
        if (!isInput(command)) return true;
        handled = true;
        return queueScriptCommand(command, &error);
      },
      [isInput](std::string_view command, bool& handled, std::string& error) {
        if (!isInput(command)) return true;
        handled = true;
        InputCommand parsed;
        return parseInputCommand(command, parsed, &error);
      });
}
// The recording of --audio-out, and its levels on stdout (the run's result, whatever the log level).
bool writeAudioOut(World& world, const std::string& path) {
  const AudioCapture* capture = world.requireSystem<AudioSystem>().capture();
  if (!capture) return false;
  std::string error;
  if (!capture->writeWav(path, error)) {
    logError("kerbside: --audio-out: {}", error);
    return false;
  }
  const AudioCapture::Levels l = capture->levels();
  // An amplitude of 1.0 gives 0 dB and 0.5 about -6.0 dB. Silence gives -200 instead of minus
  // infinity.
  const auto dB = [](double v) { return v > 0 ? 20.0 * std::log10(v) : -200.0; };
  const std::string line = fmt::format(
      "AUDIO-OUT: {}: {:.1f} s, peak {:.3f} ({:.1f} dBFS), RMS {:.1f} dBFS, loudest tenth {:.1f} dBFS, "
      "quietest tenth {:.1f} dBFS, {} clipped samples",
      path, double(capture->frames()) / capture->sampleRate(), l.peak, dB(l.peak), dB(l.rms), dB(l.loudRms),
      dB(l.quietRms), l.clipped);
  logInfo(line);
  std::printf("%s\n", line.c_str());
  return true;
}

// The state of a run between frames, and one frame of it. The desktop drives it in a loop; the
// browser calls `step` from its own event loop.
struct RunLoop {
  using Clock = std::chrono::steady_clock;
  RunOptions opt;
  std::unique_ptr<World> world;
  ScriptSystem* scriptSystem = nullptr;
  RenderSystem* render = nullptr;
  TraceWriter* traceWriter = nullptr;  // absent without --trace
  Nanos limit = -1;
  Nanos ran = 0;
  std::int64_t frame = 0;
  Clock::time_point last = Clock::now();

  explicit RunLoop(const RunOptions& o)
      : opt(o),
        world(std::make_unique<World>(WorldConfig{o.seed, o.headless})),
        limit(o.seconds >= 0 ? toNanos(o.seconds) : -1) {}

  /// Runs one frame; false when the run is over (nothing was run then).
  bool step() {
    if (opt.frames >= 0 && frame >= opt.frames) return false;
    if (limit >= 0 && ran >= limit) return false;
    Nanos dt = World::kHeadlessFrame;
    if (!opt.headless) {
      auto now = Clock::now();
      dt = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count();
      last = now;
      if (frame == 0) dt = World::kHeadlessFrame;
    }
    if (RunHooks::frameDelta()) dt = RunHooks::frameDelta()(dt);
    if (opt.headless) setLogTime(toSeconds(ran));
    ++frame;
    world->runFrame(dt);
    ran += dt;
    bool goOn = true;
    for (auto& hook : RunHooks::onFrameEnd()) goOn = hook(*world) && goOn;
    if (render->quitRequested()) goOn = false;
    if (!goOn || Script::quitRequested(*world)) return false;
#ifndef __EMSCRIPTEN__
    const std::int64_t paceNs = RunHooks::framePace() ? RunHooks::framePace()()
                                : world->clock().targetFrameRate() > 0
                                    ? kNanosPerSecond / world->clock().targetFrameRate()
                                    : 0;
    if (!opt.headless && paceNs > 0) {
      auto frameBudget = std::chrono::nanoseconds(paceNs);
      auto spent = Clock::now() - last;
      if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
    }
#endif
    return true;
  }

  /// Ends the run; returns its exit status.
  int finish() {
    for (auto& hook : RunHooks::onRunEnd()) hook(*world);
    useSteadyLogClock();
    int status = scriptSystem->errors() > 0 ? 1 : 0;
    if (!opt.audioOutPath.empty() && !writeAudioOut(*world, opt.audioOutPath)) status = 1;
    // A run stopped by --seconds (or by the window) has no frame number to wait for, and one stopped
    // before its frame number still owes the shot: draw it now.
    if (!opt.screenshotPath.empty() && (render->screenshotPending() || opt.frames < 0))
      if (!render->saveScreenshot(*world, opt.screenshotPath)) status = 1;
    if (render->screenshotFailed()) status = 1;
    if (std::string error; traceWriter && !traceWriter->finish(error)) {
      logError("kerbside: [{}] {}", opt.tracePath, error);
      status = 1;
    }
    return status;
  }
};

#ifdef __EMSCRIPTEN__
void startBrowserLoop(std::unique_ptr<RunLoop> loop) {
  static std::unique_ptr<RunLoop> running;
  running = std::move(loop);
  emscripten_set_main_loop(
      [] {
        // Headless frames have a fixed length: run as many as fit in a slice of the browser's time,
        // so a headless run in a page goes about as fast as the machine allows.
        const auto until = RunLoop::Clock::now() + std::chrono::milliseconds(12);
        bool more = running->step();
        while (more && running->opt.headless && RunLoop::Clock::now() < until) more = running->step();
        if (more) return;
        emscripten_cancel_main_loop();
        const int status = running->finish();
        std::printf("kerbside: run ended with status %d\n", status);
        std::fflush(stdout);
        running.reset();
      },
      0, 0);
  // "?timer" in the page's address paces frames by a timer instead of animation frames (a
  // background or headless page that gets no animation frames).
  if (running->opt.headless)
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  else if (EM_ASM_INT({ return Module["timerLoop"] ? 1 : 0; }))
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 16);
}
#endif

}  // namespace

int run(const RunOptions& opt) {
  registerSmokeScene();
  addInputScriptCommands();
  addAdsScriptCommands();
  Script::clearQuit();

  // The command line checks these at the door; callers in code are held to the same ranges.
  if (!(opt.seconds < 0 || (std::isfinite(opt.seconds) && opt.seconds <= kMaxRunSeconds))) {
    logError("kerbside: run time {} s is not a finite number in [0, {}]", opt.seconds, kMaxRunSeconds);
    return 2;
  }
  Script script;
  if (!opt.scriptPath.empty()) {
    std::string error;
    if (!script.load(opt.scriptPath, error)) {
      logError("kerbside: {}", error);
      return 2;
    }
  }
  std::FILE* traceFile = nullptr;
  if (!opt.tracePath.empty()) {
    std::string error;
    traceFile = TraceWriter::open(opt.tracePath, error);
    if (!traceFile) {
      logError("kerbside: {}", error);
      return 2;
    }
  }

  // The settings store of the whole process: --data-dir, else the XDG data directory.
  auto store = SettingsStore::openOrDefault(opt.dataDir);
  if (!store) {
    logError("kerbside: cannot open the settings store in '{}'", opt.dataDir);
    return 2;
  }
  SettingsStore::setShared(std::move(store));

  const bool recordAudio = !opt.audioOutPath.empty();
  if (recordAudio) AudioSystem::overrideEngineSettings(AudioEngineSettings{AudioMode::Loopback, 48000});
  auto loop = std::make_unique<RunLoop>(opt);
  World& world = *loop->world;
  if (recordAudio) {
    const bool recording = world.requireSystem<AudioSystem>().startCapture();
    AudioSystem::overrideEngineSettings(std::nullopt);
    if (!recording) {
      logError("kerbside: --audio-out needs OpenAL Soft's loopback output, which did not open");
      return 1;
    }
  }
  if (traceFile) {
    loop->traceWriter = new TraceWriter(world, traceFile);
    world.addSystem(std::unique_ptr<WorldSystem>(loop->traceWriter));
  }
  loop->scriptSystem = new ScriptSystem(world, std::move(script));
  world.addSystem(std::unique_ptr<WorldSystem>(loop->scriptSystem));
  auto& render = world.requireSystem<RenderSystem>();
  loop->render = &render;
  if (!opt.headless && !render.window()) {
    logError("kerbside: no window could be opened (no display?); run with --headless, or under Xvfb");
    return 1;
  }
  if (Window* window = render.window()) window->addEventListener(&InputSystem::queueWindowEvent);
  if (!opt.screenshotPath.empty() && opt.frames >= 0)
    render.requestScreenshot(opt.screenshotPath, opt.frames);
  world.requireSystem<InputSystem>();
  for (auto& hook : RunHooks::onWorldCreated())
    if (!hook(world, opt)) return 1;

  // Headless, a run goes as fast as the machine allows: repeated log lines fold by the run's own seconds.
  if (opt.headless) setLogTime(0.0);
  if (!opt.scene.empty()) {
    if (!SceneCatalog::load(world, opt.scene)) return 2;
  } else if (opt.buildIndex >= 0) {
    if (!SceneCatalog::load(world, opt.buildIndex)) return 2;
  } else if (!SceneCatalog::load(world, 0)) {
    logInfo("kerbside: no authored start-up scene; running the smoke scene");
    SceneCatalog::load(world, "Smoke");
  }
  // The scene change happens at the end of frame 1: the scene's objects start in frame 2.

#ifdef __EMSCRIPTEN__
  // The browser owns the event loop: each animation frame (or timer tick) runs one frame, and the
  // loop outlives this call.
  startBrowserLoop(std::move(loop));
  return 0;
#else
  while (loop->step()) {
  }
  return loop->finish();
#endif
}

}  // namespace kb
