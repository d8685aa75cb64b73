// The Arena with N enemies in a grid, AI on: ms per frame, µs per enemy per frame, simulated frames per
// wall second, peak memory. `--bench-n N --bench-frames F --bench-seed S` runs one workload and prints
// one RESULT line; without arguments it runs N = 10, 100 and 1000.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bot/ArenaBenchmark.h"
#include "platform/core/Log.h"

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
  if (n > 0) return runArenaBenchmark(n, frames, seed);
  for (int each : {10, 100, 1000}) runArenaBenchmark(each, frames, seed);
  return 0;
}
