#pragma once
// The enemy workload as a benchmark: N enemies on a street grown to hold them, every one of them seeing
// the fighter, walking, probing and attacking on its interval; a fighter that walks the street end to
// end and attacks every 0.4 s; nobody dies, so N stays N for the whole run. Run headless for F frames.
// Shared by `kerbside --bench-n N --bench-frames F --bench-seed S --bench-physics-hz H` and bench/enemies.

#include <cstdint>

struct BenchOptions {
  int n = 100;
  int frames = 600;
  std::uint64_t seed = 1;
  /// Physics steps per second; frames run at 60 per second.
  int physicsHz = 50;
  /// When set, heap allocations made so far; the RESULT line then gives allocations per timed frame.
  std::uint64_t (*allocations)() = nullptr;
};

/// What one run measured and what the workload did in its timed frames.
struct BenchResult {
  double wallSeconds = 0.0;
  double rssMb = 0.0;
  int living = 0;
  int offStreet = 0;  ///< enemies off the street at the end: a layout fault when not 0
  std::uint64_t checksum = 0;
  std::uint64_t physicsSteps = 0, attacks = 0, hitChecks = 0, probes = 0, allocations = 0;
};

/// Runs the workload once (headless, log echo off) and returns the figures.
BenchResult measureArenaWorkload(const BenchOptions& options);

/// Runs the workload once and prints one line
/// `RESULT n=… frames=… seed=… ms_per_frame=… us_per_enemy=… sim_fps=… rss_mb=… living=… checksum=…
/// physics_hz=… physics_steps=… attacks=… hit_checks=… probes=…` (then `allocs_per_frame=…` when counted).
/// The counts cover the timed frames only. Returns the process exit status (0).
int runArenaBenchmark(const BenchOptions& options);
