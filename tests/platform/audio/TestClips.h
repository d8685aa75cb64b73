/*
 * Builds sound data in memory for audio tests, in two independent ways. makeWav lays out a WAV
 * file byte by byte: samples first, then the format block, then both wrapped in chunks, with the
 * put helpers appending to whichever buffer they are given. sineClip skips the file format and
 * hands 16-bit samples straight to AudioClip. The functions are inline and share no state.
 */
#pragma once
// Tiny sounds made in the test itself: WAV bytes and sine clips.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace kb::test {

// Low byte first, as WAV requires, whatever the host's order: 0x1234 is stored as 34 12.
inline void putU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void putU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Reads exactly four characters, so a shorter tag has to be padded, as "fmt " is.
inline void putTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

struct WavSpec {
  uint16_t format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  int channels = 1;
  int sampleRate = 8000;
  int bits = 16;
  int frames = 8;
  uint16_t subFormat = 1;  // for extensible
};

/// Sample value v in [-1, 1] for frame f, channel c: a ramp that differs per channel.
inline double wavTestValue(int f, int c) { return (c == 0 ? 0.5 : -0.25) * double(f % 4) / 3.0; }

/// A well-formed WAV of `spec` holding wavTestValue.
inline std::vector<uint8_t> makeWav(const WavSpec& spec) {
  std::vector<uint8_t> data;
  for (int f = 0; f < spec.frames; ++f) {
    for (int c = 0; c < spec.channels; ++c) {
      const double v = wavTestValue(f, c);
      // An extensible header carries the real sample type in subFormat, so both places are
      // checked.
      const bool isFloat = spec.format == 3 || (spec.format == 0xFFFE && spec.subFormat == 3);
      if (isFloat && spec.bits == 32) {
        float x = float(v);
        uint32_t u;
        std::memcpy(&u, &x, 4);
        putU32(data, u);
      } else if (isFloat) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        putU32(data, uint32_t(u));
        putU32(data, uint32_t(u >> 32));
      } else if (spec.bits == 8) {
        // 8-bit WAV samples are unsigned around 128: 0.5 gives 63.5, rounded to 64, and is stored
        // as 192.
        data.push_back(uint8_t(std::lround(v * 127.0) + 128));
      } else {
        // Full scale is 2^(bits-1) - 1, or 32767 for 16 bits. The 64-bit shift leaves room for
        // 32-bit samples.
        const int64_t full = std::llround(v * double((int64_t(1) << (spec.bits - 1)) - 1));
        for (int i = 0; i < spec.bits / 8; ++i) data.push_back(uint8_t(uint64_t(full) >> (8 * i)));
      }
    }
  }
  std::vector<uint8_t> fmt;
  putU16(fmt, spec.format);
  putU16(fmt, uint16_t(spec.channels));
  putU32(fmt, uint32_t(spec.sampleRate));
  putU32(fmt, uint32_t(spec.sampleRate * spec.channels * spec.bits / 8));
  putU16(fmt, uint16_t(spec.channels * spec.bits / 8));
  putU16(fmt, uint16_t(spec.bits));
  if (spec.format == 0xFFFE) {
    // The size of the extension that follows: 2 + 4 + 2 + 14 bytes.
    putU16(fmt, 22);
    putU16(fmt, uint16_t(spec.bits));
    putU32(fmt, 0);
    putU16(fmt, spec.subFormat);
    const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), guidTail, guidTail + 14);
  }
  std::vector<uint8_t> out;
  putTag(out, "RIFF");
  putU32(out, 0);  // patched below
  putTag(out, "WAVE");
  // An unknown chunk first, odd-sized, to exercise skipping and padding.
  putTag(out, "LIST");
  // The declared size leaves out the pad byte: three bytes of content, four written.
  putU32(out, 3);
  out.insert(out.end(), {'a', 'b', 'c', 0});
  putTag(out, "fmt ");
  putU32(out, uint32_t(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  putTag(out, "data");
  putU32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // The RIFF size does not count the tag and the size field themselves, which take 8 bytes.
  const uint32_t riffSize = uint32_t(out.size() - 8);
  std::memcpy(out.data() + 4, &riffSize, 4);
  return out;
}

/// A sine clip: `seconds` long at `rate`, amplitude `amplitude`, the same in every channel.
inline std::shared_ptr<const AudioClip> sineClip(double seconds, int channels = 1, int rate = 48000,
                                                 double hz = 440.0, double amplitude = 0.5) {
  const int frames = int(std::lround(seconds * rate));
  std::vector<int16_t> s(size_t(frames) * size_t(channels));
  for (int f = 0; f < frames; ++f) {
    // An amplitude above 1 would not fit int16_t at the peaks.
    const auto v =
        int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * 3.14159265358979 * hz * f / rate)));
    // Channels are interleaved: frame 2, channel 1 of a stereo clip lands at index 5.
    for (int c = 0; c < channels; ++c) s[size_t(f) * size_t(channels) + size_t(c)] = v;
  }
  return AudioClip::fromSamples(std::move(s), channels, rate, "sine");
}

}  // namespace kb::test
