#pragma once
// The Arena workload as a benchmark: N enemies in a grid with their AI on, run headless for F frames.
// Shared by `kerbside --bench-n N --bench-frames F --bench-seed S` and bench/enemies.

#include <cstdint>

/// Runs the workload once and prints one line
/// `RESULT n=… frames=… seed=… ms_per_frame=… us_per_enemy=… sim_fps=… rss_mb=… living=… checksum=…`.
/// Returns the process exit status (0).
int runArenaBenchmark(int n, int frames, std::uint64_t seed);
