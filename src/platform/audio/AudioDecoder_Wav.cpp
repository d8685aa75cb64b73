// RIFF/WAVE parser. Reads only what it has checked is there.

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioDecoder.h"

namespace kb::audio_detail {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxSampleRate = 384000;

// Assembled byte by byte because WAV fields are little-endian and may sit at odd addresses; the
// result does not depend on the host's byte order.
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

DecodedAudio fail(std::string why) {
  DecodedAudio d;
  d.error = std::move(why);
  return d;
}

int16_t floatToPcm16(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -1.0, 1.0);
  return int16_t(std::lround(v * 32767.0));
}

struct Format {
  uint16_t tag = 0;
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
  int blockAlign = 0;
};

}  // namespace

DecodedAudio decodeWav(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return fail("not a RIFF/WAVE file");
  }
  Format fmt;
  bool haveFmt = false;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;

  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    const size_t size = readU32(chunk + 4);
    const size_t bodyAt = pos + 8;
    // Compared by subtraction, which cannot wrap because the loop condition already guarantees
    // that bodyAt is at most bytes.size().
    if (size > bytes.size() - bodyAt) return fail("chunk runs past the end of the file (truncated?)");
    const uint8_t* body = bytes.data() + bodyAt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return fail("'fmt ' chunk too short");
      fmt.tag = readU16(body);
      fmt.channels = readU16(body + 2);
      // Capped at 384001 before narrowing, so a huge unsigned rate cannot turn negative as an int
      // and still fails the range check after the loop.
      fmt.sampleRate = int(std::min<uint32_t>(readU32(body + 4), uint32_t(kMaxSampleRate) + 1));
      fmt.blockAlign = readU16(body + 12);
      fmt.bits = readU16(body + 14);
      if (fmt.tag == kFormatExtensible) {
        // cbSize(2) validBits(2) channelMask(4) subFormat GUID(16): the GUID's first two bytes are the tag.
        if (size < 40) return fail("extensible 'fmt ' chunk too short");
        fmt.tag = readU16(body + 24);
      }
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Only remembered here; decoding waits until the loop ends, so 'fmt ' and 'data' may come in
      // either order. If either chunk is repeated, the last one wins.
      data = body;
      dataSize = size;
    }
    // Chunks are padded to an even size; a missing final pad byte is tolerated.
    pos = bodyAt + size + (size & 1);
  }

  if (!haveFmt) return fail("no 'fmt ' chunk");
  if (!data) return fail("no 'data' chunk");
  if (fmt.channels < 1 || fmt.channels > kMaxClipChannels) {
    return fail(fmt::format("{} channels (only mono and stereo are supported)", fmt.channels));
  }
  if (fmt.sampleRate < 1000 || fmt.sampleRate > kMaxSampleRate) {
    return fail(fmt::format("sample rate {} Hz out of range", fmt.sampleRate));
  }
  const bool isPcm =
      fmt.tag == kFormatPcm && (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32);
  const bool isFloat = fmt.tag == kFormatFloat && (fmt.bits == 32 || fmt.bits == 64);
  if (!isPcm && !isFloat)
    return fail(fmt::format("unsupported encoding (format {}, {} bits)", fmt.tag, fmt.bits));
  const int bytesPerSample = fmt.bits / 8;
  // Also makes the division below valid, since blockAlign is now non-zero, and keeps the sample
  // loop inside the chunk. Stereo 16-bit needs 4, so 10 data bytes give 2 frames.
  if (fmt.blockAlign != bytesPerSample * fmt.channels) return fail("block align does not match the format");

  const size_t frames = dataSize / size_t(fmt.blockAlign);  // a trailing partial frame is dropped
  if (frames == 0) return fail("no audio frames");

  DecodedAudio out;
  out.channels = fmt.channels;
  out.sampleRate = fmt.sampleRate;
  const size_t count = frames * size_t(fmt.channels);
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * size_t(bytesPerSample);
    int16_t v = 0;
    if (isFloat) {
      if (fmt.bits == 32) {
        float f;
        // Copied rather than cast, as the sample may not be aligned for its type.
        std::memcpy(&f, s, 4);
        v = floatToPcm16(f);
      } else {
        double f;
        std::memcpy(&f, s, 8);
        v = floatToPcm16(f);
      }
    } else {
      switch (fmt.bits) {
        case 8:
          // Re-centres around zero, then widens: 128 becomes 0, 0 becomes -32768 and 255 becomes
          // 32512.
          v = int16_t((int(s[0]) - 128) << 8);
          break;  // 8-bit WAV is unsigned
        case 16:
          v = int16_t(readU16(s));
          break;
        case 24:
          // Skips the lowest byte, so the value is cut and not rounded: 0x123456 becomes 0x1234.
          v = int16_t(readU16(s + 1));
          break;  // keep the top 16 bits
        default:
          v = int16_t(readU16(s + 2));
          break;
      }
    }
    out.samples[i] = v;
  }
  out.ok = true;
  return out;
}

}  // namespace kb::audio_detail
