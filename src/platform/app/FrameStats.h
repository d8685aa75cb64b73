#pragma once
// Frame-time statistics of a windowed run (`--frame-stats`): the frame-rate cap and vsync are switched
// off so each frame costs what it costs, and at exit one line gives the percentiles:
//   FRAMES: 600 frames after 10 skipped, ms p50 12.31 p90 13.02 p99 15.70 max 18.22 mean 12.45 (80.3 fps);
//   first frame of the scene 291 ms after start
// The first frames (loading, first uploads) are left out of the percentiles; the line gives the time
// from the call of installFrameStats to the end of the scene's first frame on its own.

#include <cstdint>
#include <string>
#include <vector>

namespace kb {

/// Percentiles of frame times in milliseconds.
struct FrameTimeSummary {
  std::size_t frames = 0;
  double p50 = 0, p90 = 0, p99 = 0, max = 0, mean = 0;
};

/// Nearest-rank percentiles of `ms` (any order; empty gives zeros).
FrameTimeSummary summariseFrameTimes(std::vector<double> ms);

/// Installs the run hooks and switches vsync off for the window still to be opened. Call before run().
void installFrameStats();

}  // namespace kb
