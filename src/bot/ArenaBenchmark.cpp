#include "bot/ArenaBenchmark.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "bot/ArenaRun.h"
#include "platform/core/Log.h"

namespace {
double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kB on Linux
}
}  // namespace

int runArenaBenchmark(int n, int frames, std::uint64_t seed) {
  if (frames <= 0) frames = 1;
  const bool echo = kb::logEcho();
  kb::setLogEcho(false);  // the hit check's log line would dominate the timing otherwise
  ArenaRun run(seed, n);
  run.step(30);  // warm-up: first frames, spreads, the first walks
  auto t0 = std::chrono::steady_clock::now();
  run.step(frames);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double msPerFrame = wall * 1000.0 / frames;
  std::printf(
      "RESULT n=%d frames=%d seed=%llu ms_per_frame=%.4f us_per_enemy=%.3f sim_fps=%.1f rss_mb=%.1f "
      "living=%d checksum=%016llx\n",
      n, frames, static_cast<unsigned long long>(seed), msPerFrame, n > 0 ? msPerFrame * 1000.0 / n : 0.0,
      frames / wall, peakRssMb(), run.livingEnemies(), static_cast<unsigned long long>(run.checksum()));
  std::fflush(stdout);
  kb::setLogEcho(echo);
  return 0;
}
