// The Arena with N enemies in a grid, AI on: ms per frame, µs per enemy per frame, simulated frames per
// wall second, peak memory. `--bench-n N --bench-frames F --bench-seed S` runs one workload and prints
// one RESULT line; without arguments it runs N = 10, 100 and 1000.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ArenaRun.h"
#include "platform/core/Log.h"

namespace {

double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kB on Linux
}

int runOne(int n, int frames, std::uint64_t seed) {
  ArenaRun run(seed, n);
  run.step(30);  // warm-up: first frames, spreads, the first walks
  auto t0 = std::chrono::steady_clock::now();
  run.step(frames);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double msPerFrame = wall * 1000.0 / frames;
  std::printf(
      "RESULT n=%d frames=%d seed=%llu ms_per_frame=%.4f us_per_enemy=%.3f sim_fps=%.1f rss_mb=%.1f "
      "living=%d checksum=%016llx\n",
      n, frames, static_cast<unsigned long long>(seed), msPerFrame, msPerFrame * 1000.0 / n, frames / wall,
      peakRssMb(), run.livingEnemies(), static_cast<unsigned long long>(run.checksum()));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int n = -1, frames = 600;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    char* end = nullptr;
    long long v = std::strtoll(argv[i + 1], &end, 10);
    if (!end || *end != '\0' || v < 0) {
      std::fprintf(stderr, "bench_enemies: bad value '%s' for %s\n", argv[i + 1], k.c_str());
      return 2;
    }
    if (k == "--bench-n") {
      n = static_cast<int>(v);
    } else if (k == "--bench-frames") {
      frames = static_cast<int>(v);
    } else if (k == "--bench-seed") {
      seed = static_cast<std::uint64_t>(v);
    } else {
      std::fprintf(stderr, "bench_enemies: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  if ((argc - 1) % 2 != 0) {
    std::fprintf(stderr, "usage: bench_enemies [--bench-n N] [--bench-frames F] [--bench-seed S]\n");
    return 2;
  }
  if (frames <= 0) frames = 1;
  kb::setLogEcho(false);  // the hit check's log line would dominate the timing otherwise
  if (n > 0) return runOne(n, frames, seed);
  for (int each : {10, 100, 1000}) runOne(each, frames, seed);
  return 0;
}
