// Fuzzes decoding sound files (WAV and Ogg Vorbis). Beyond not crashing: a refused file gives no clip,
// a decoded one a clip of whole frames. Ogg input is decoded twice: as it is (the page checks meet the
// damage) and with its page checksums made right, so that the damage reaches the Vorbis decoder the
// way a crafted file would.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Log.h"

namespace {

void check(std::span<const std::uint8_t> bytes) {
  auto clip = kb::AudioClip::fromMemory(bytes, "fuzz");
  if (!clip) return;
  if (clip->frameCount() <= 0 ||
      clip->samples().size() != size_t(clip->frameCount()) * size_t(clip->channels())) {
    std::fprintf(stderr, "audio_fuzz: a decoded clip without whole frames\n");
    std::abort();
  }
}

void restampOggChecksums(std::vector<std::uint8_t>& bytes) {
  size_t pos = 0;
  while (pos + 27 <= bytes.size() && std::memcmp(bytes.data() + pos, "OggS", 4) == 0) {
    const size_t segments = bytes[pos + 26];
    if (pos + 27 + segments > bytes.size()) return;
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; ++i) size += bytes[pos + 27 + i];
    if (pos + size > bytes.size()) return;
    const std::uint32_t crc = kb::audio_detail::oggPageChecksum(std::span(bytes).subspan(pos, size));
    for (int i = 0; i < 4; ++i) bytes[pos + 22 + size_t(i)] = std::uint8_t(crc >> (8 * i));
    pos += size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::setLogEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  check(bytes);
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
    std::vector<std::uint8_t> stamped(data, data + size);
    restampOggChecksums(stamped);
    check(stamped);
  }
  return 0;
}
