// The enemy workload (src/bot/ArenaBenchmark.h): ms per frame, µs per enemy per frame, simulated frames
// per wall second, peak memory, what the workload did, and heap allocations per frame (counted here by
// replacing the global operator new). `--bench-n N --bench-frames F --bench-seed S --bench-physics-hz H`
// runs one workload and prints one RESULT line; without --bench-n it runs N = 10, 100 and 1000.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bot/ArenaBenchmark.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  BenchOptions o;
  o.n = -1;
  o.allocations = &allocations;
  if ((argc - 1) % 2 != 0) {
    std::fprintf(
        stderr,
        "usage: bench_enemies [--bench-n N] [--bench-frames F] [--bench-seed S] [--bench-physics-hz H]\n");
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    char* end = nullptr;
    long long v = std::strtoll(argv[i + 1], &end, 10);
    if (!end || *end != '\0' || v < 0 || v > 100'000'000) {
      std::fprintf(stderr, "bench_enemies: bad value '%s' for %s\n", argv[i + 1], k.c_str());
      return 2;
    }
    if (k == "--bench-n") {
      o.n = static_cast<int>(v);
    } else if (k == "--bench-frames") {
      o.frames = static_cast<int>(v);
    } else if (k == "--bench-seed") {
      o.seed = static_cast<std::uint64_t>(v);
    } else if (k == "--bench-physics-hz" && v >= 1 && v <= 1000) {
      o.physicsHz = static_cast<int>(v);
    } else {
      std::fprintf(stderr, "bench_enemies: unknown option or bad value: %s %s\n", k.c_str(), argv[i + 1]);
      return 2;
    }
  }
  if (o.n > 0) return runArenaBenchmark(o);
  for (int each : {10, 100, 1000}) {
    o.n = each;
    runArenaBenchmark(o);
  }
  return 0;
}
