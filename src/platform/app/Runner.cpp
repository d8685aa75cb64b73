#include "platform/app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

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
std::vector<std::function<void(World&)>>& RunHooks::onRunEnd() {
  static std::vector<std::function<void(World&)>> v;
  return v;
}

namespace {
// Input commands of scripts go through the same path as device events (queued for the poll phase).
void addInputScriptCommands() {
  static bool added = false;
  if (added) return;
  added = true;
  auto isInput = [](std::string_view command) {
    std::string_view verb = command.substr(0, command.find_first_of(" \t"));
    return verb == "key" || verb == "axis" || verb == "pointer";
  };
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
  World world(WorldConfig{opt.seed, opt.headless});
  if (recordAudio) {
    const bool recording = world.requireSystem<AudioSystem>().startCapture();
    AudioSystem::overrideEngineSettings(std::nullopt);
    if (!recording) {
      logError("kerbside: --audio-out needs OpenAL Soft's loopback output, which did not open");
      return 1;
    }
  }
  TraceWriter* traceWriter = nullptr;
  if (traceFile) {
    traceWriter = new TraceWriter(world, traceFile);
    world.addSystem(std::unique_ptr<WorldSystem>(traceWriter));
  }
  auto* scriptSystem = new ScriptSystem(world, std::move(script));
  world.addSystem(std::unique_ptr<WorldSystem>(scriptSystem));
  auto& render = world.requireSystem<RenderSystem>();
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

  if (!opt.scene.empty()) {
    if (!SceneCatalog::load(world, opt.scene)) return 2;
  } else if (opt.buildIndex >= 0) {
    if (!SceneCatalog::load(world, opt.buildIndex)) return 2;
  } else if (!SceneCatalog::load(world, 0)) {
    logInfo("kerbside: no authored start-up scene; running the smoke scene");
    SceneCatalog::load(world, "Smoke");
  }
  // The scene change happens at the end of frame 1: the scene's objects start in frame 2.

  const Nanos limit = opt.seconds >= 0 ? toNanos(opt.seconds) : -1;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  Nanos ran = 0;
  for (std::int64_t frame = 0;; ++frame) {
    if (opt.frames >= 0 && frame >= opt.frames) break;
    if (limit >= 0 && ran >= limit) break;
    Nanos dt = World::kHeadlessFrame;
    if (!opt.headless) {
      auto now = Clock::now();
      dt = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count();
      last = now;
      if (frame == 0) dt = World::kHeadlessFrame;
    }
    world.runFrame(dt);
    ran += dt;
    bool goOn = true;
    for (auto& hook : RunHooks::onFrameEnd()) goOn = hook(world) && goOn;
    if (render.quitRequested()) goOn = false;
    if (!goOn || Script::quitRequested(world)) break;
    if (!opt.headless && world.clock().targetFrameRate() > 0) {
      auto frameBudget = std::chrono::nanoseconds(kNanosPerSecond / world.clock().targetFrameRate());
      auto spent = Clock::now() - last;
      if (spent < frameBudget) std::this_thread::sleep_for(frameBudget - spent);
    }
  }
  for (auto& hook : RunHooks::onRunEnd()) hook(world);
  int status = scriptSystem->errors() > 0 ? 1 : 0;
  if (recordAudio && !writeAudioOut(world, opt.audioOutPath)) status = 1;
  // A run stopped by --seconds (or by the window) has no frame number to wait for, and one stopped
  // before its frame number still owes the shot: draw it now.
  if (!opt.screenshotPath.empty() && (render.screenshotPending() || opt.frames < 0))
    if (!render.saveScreenshot(world, opt.screenshotPath)) status = 1;
  if (render.screenshotFailed()) status = 1;
  if (std::string error; traceWriter && !traceWriter->finish(error)) {
    logError("kerbside: [{}] {}", opt.tracePath, error);
    status = 1;
  }
  return status;
}

}  // namespace kb
