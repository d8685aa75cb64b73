/*
 * Works out at which frame of the newest recording play should resume, then passes the file and
 * that frame to the replay launcher. The recording stores runs of frames with equal duration, so
 * the time is counted back run by run from the end. If no recording can be read, it logs a warning
 * and starts nothing.
 */
#include "ui/RetryFromBeforeButton.h"

#include <algorithm>
#include <cmath>

#include "platform/app/ReplayFile.h"
#include "platform/app/ReplayLauncher.h"
#include "platform/app/ReplayRing.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(RetryFromBeforeButton, "RetryFromBeforeButton")
void RetryFromBeforeButton::describe(kb::TypeBuilder<RetryFromBeforeButton>& t) {
  t.field("secondsBefore", &RetryFromBeforeButton::secondsBefore)
      .op("btnRetryFromBefore", &RetryFromBeforeButton::btnRetryFromBefore);
}

void RetryFromBeforeButton::btnRetryFromBefore() {
  const auto file = kb::ReplayRing::newest();
  kb::ReplayData data;
  std::string error;
  if (file.empty() || !kb::ReplayReader::read(file.string(), data, error)) {
    kb::logWarning("REPLAY: nothing to retry from{}{}", error.empty() ? "" : ": ", error);
    return;
  }
  // Counted back in recorded frame time from the end, never before the level's own start.
  const double before = std::isfinite(secondsBefore) ? std::clamp(double(secondsBefore), 0.0, 600.0) : 5.0;
  std::int64_t frame = data.frameCount;
  double back = 0.0;
  for (auto run = data.frames.rbegin(); run != data.frames.rend() && back < before; ++run) {
    const double dt = run->dtNs > 0 ? double(run->dtNs) / 1e9 : 1.0 / 60.0;
    // For 5 s, a last run of 100 frames at 20 ms gives 2 s, and the run before it at 10 ms
    // supplies the other 300 frames. Rounding up goes back at least the time asked for.
    const auto take =
        std::min<std::int64_t>(run->count, static_cast<std::int64_t>(std::ceil((before - back) / dt)));
    frame -= take;
    back += double(take) * dt;
  }
  const std::int64_t levelStart = data.end ? data.end->watchFrom : 0;
  frame = std::max<std::int64_t>({frame, levelStart, 1});
  world().trace().publish("retryFrom", kb::TraceValue(frame));
  kb::ReplayLauncher::continueRun(file, frame, world().config().headless);
}
