/*
 * Measures the frames of a run and prints one summary line when it stops. installFrameStats resets
 * a process-wide Recorder and adds two hooks: one stores a time per frame, the other passes them
 * to summariseFrameTimes. A second call would add the hooks again and record each frame twice.
 */
#include "platform/app/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "platform/app/Runner.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace kb {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kSkippedFrames = 10;  // scene load and first uploads
// The scene requested at start-up loads at the end of frame 1; its objects run from frame 2.
constexpr std::int64_t kFirstSceneFrame = 2;

struct Recorder {
  Clock::time_point start, last;
  std::vector<double> ms;
  // Stays at -1 when the run stops before the scene's first frame.
  double firstSceneFrameMs = -1.0;
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

FrameTimeSummary summariseFrameTimes(std::vector<double> ms) {
  FrameTimeSummary s;
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  // With 5 samples, p50 gives ceil(2.5) = 3, the third smallest, and p99 gives ceil(4.95) = 5, the
  // largest. The clamp keeps the rank within 1 to the sample count.
  auto rank = [&](double p) {
    const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(ms.size())));
    return ms[std::clamp<std::size_t>(k, 1, ms.size()) - 1];
  };
  s.frames = ms.size();
  s.p50 = rank(0.50);
  s.p90 = rank(0.90);
  s.p99 = rank(0.99);
  s.max = ms.back();
  s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  return s;
}

void installFrameStats() {
  RenderSystem::windowSettings().vsync = false;
  Recorder& r = recorder();
  r = Recorder{};
  r.start = r.last = Clock::now();
  // Room for 65,536 samples, so the vector does not reallocate during measured frames before that.
  r.ms.reserve(1 << 16);
  RunHooks::onFrameEnd().push_back([](World& w) {
    Recorder& rec = recorder();
    const Clock::time_point now = Clock::now();
    const std::int64_t frame = w.clock().frameCount();
    if (frame == kFirstSceneFrame) rec.firstSceneFrameMs = msBetween(rec.start, now);
    if (frame > kSkippedFrames) rec.ms.push_back(msBetween(rec.last, now));
    // Updated in skipped frames too, so the first recorded sample covers one frame and not the
    // whole start-up.
    rec.last = now;
    w.clock().setTargetFrameRate(-1);  // uncapped, whatever a scene asked for
    return true;
  });
  RunHooks::onRunEnd().push_back([](World&) {
    Recorder& rec = recorder();
    const FrameTimeSummary s = summariseFrameTimes(rec.ms);
    std::printf(
        "FRAMES: %zu frames after %lld skipped, ms p50 %.2f p90 %.2f p99 %.2f max %.2f mean %.2f (%.1f fps); "
        "first frame of the scene %.0f ms after start\n",
        s.frames, static_cast<long long>(kSkippedFrames), s.p50, s.p90, s.p99, s.max, s.mean,
        s.mean > 0 ? 1000.0 / s.mean : 0.0, rec.firstSceneFrameMs);
    std::fflush(stdout);
  });
}

}  // namespace kb
