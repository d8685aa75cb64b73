// Fuzzes replay files (`--replay`, `--verify`, `--continue`, the ring's entries): whatever the bytes, the
// reader returns a verdict and a reason, never reads past them, and what it accepts holds together
// (every run of frames names an input it has, the counts add up, digests and marks are in order, and
// each input frame codes back to the same bytes once coded).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/app/ReplayFile.h"
#include "platform/core/Log.h"
#include "platform/input/InputFrame.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "replay_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    kb::setTerminalLogLevel(kb::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  kb::ReplayData replay;
  std::string error;
  if (!kb::ReplayReader::parse(bytes, replay, error)) {
    if (error.empty()) fail("a refused file gave no reason");
    if (error.size() > 300) fail("a reason is too long for one line");
  } else {
    std::int64_t frames = 0;
    for (const kb::ReplayFrames& run : replay.frames) {
      if (run.count <= 0 || run.input >= replay.inputs.size()) fail("a run of frames out of range");
      frames += run.count;
    }
    if (frames != replay.frameCount) fail("the runs do not add up to the frame count");
    if (replay.inputOffsets.size() != replay.inputs.size()) fail("an input without its offset");
    for (std::size_t i = 1; i < replay.digests.size(); ++i)
      if (replay.digests[i].frame <= replay.digests[i - 1].frame) fail("digests out of order");
    if (!replay.digests.empty() && replay.digests.back().frame > replay.frameCount)
      fail("a digest past the end");
    for (std::size_t i = 1; i < replay.marks.size(); ++i)
      if (replay.marks[i].frame < replay.marks[i - 1].frame) fail("marks out of order");
    if (replay.end && replay.end->frames != replay.frameCount) fail("the end disagrees with the frames");
    if (replay.cutBytes > size) fail("more bytes cut than there are");
    for (const kb::InputFrame& input : replay.inputs) {
      std::string once, twice;
      input.encode(once);
      kb::InputFrame back;
      std::string why;
      if (!back.decode(once, why)) fail("an accepted input does not read back");
      back.encode(twice);
      if (once != twice) fail("an input codes back to other bytes");
    }
  }

  // The bytes as one input frame on their own: refused with a reason, or read into a frame whose
  // coded form reads back to itself (the first coding may drop what the bytes spelt out redundantly).
  kb::InputFrame frame;
  std::string why;
  if (frame.decode(bytes, why)) {
    std::string once, twice;
    frame.encode(once);
    kb::InputFrame back;
    if (!back.decode(once, why)) fail("a coded frame does not read back");
    back.encode(twice);
    if (once != twice) fail("a frame record codes back to other bytes");
  } else if (why.empty()) {
    fail("a refused frame record gave no reason");
  }
  return 0;
}
