// Ogg Vorbis decoding through stb_vorbis (implementation in libstb).

#include <fmt/core.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/audio/AudioDecoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace kb::audio_detail {
namespace {

DecodedAudio fail(std::string why) {
  DecodedAudio d;
  d.error = std::move(why);
  return d;
}

/// Ogg's page checksum: CRC-32, polynomial 0x04c11db7, not reflected, initial value 0.
uint32_t oggCrc(std::span<const uint8_t> page) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum field counts as zero
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
  }
  return crc;
}

/// Walks the Ogg pages: each must be complete with a correct checksum, and the last must carry the
/// end-of-stream flag. stb_vorbis decodes a cut file up to the cut without complaint (the clip would
/// silently shorten), and it does not check checksums: some damaged setup headers make it write out of
/// bounds, so damaged bytes must never reach it.
const char* checkOggPages(std::span<const uint8_t> bytes) {
  constexpr size_t kHeader = 27;
  size_t pos = 0;
  bool lastWasEnd = false;
  int pages = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < kHeader) return "truncated page header";
    const uint8_t* p = bytes.data() + pos;
    if (std::memcmp(p, "OggS", 4) != 0) return pages == 0 ? "not an Ogg file" : "garbage between pages";
    const uint8_t flags = p[5];
    const size_t segments = p[26];
    if (bytes.size() - pos - kHeader < segments) return "truncated segment table";
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += p[kHeader + i];
    const size_t pageSize = kHeader + segments + body;
    if (bytes.size() - pos < pageSize) return "truncated page (file cut short)";
    const uint32_t stored =
        uint32_t(p[22]) | (uint32_t(p[23]) << 8) | (uint32_t(p[24]) << 16) | (uint32_t(p[25]) << 24);
    if (oggCrc(bytes.subspan(pos, pageSize)) != stored) return "page checksum mismatch (damaged file)";
    lastWasEnd = (flags & 0x04) != 0;
    pos += pageSize;
    ++pages;
  }
  if (pages == 0) return "empty file";
  if (!lastWasEnd) return "no end-of-stream page (file cut short)";
  return nullptr;
}

}  // namespace

DecodedAudio decodeOgg(std::span<const uint8_t> bytes) {
  if (const char* why = checkOggPages(bytes)) return fail(why);
  if (bytes.size() > size_t(INT32_MAX)) return fail("file too large");

  // stb_vorbis trusts the sizes in a file's setup header; a damaged one can ask malloc for gigabytes.
  // Giving it an arena bounds every allocation it makes: a normal clip needs well under the first size.
  std::vector<char> arena;
  stb_vorbis* v = nullptr;
  int error = 0;
  for (const size_t arenaBytes : {size_t(1) << 20, size_t(16) << 20}) {
    arena.assign(arenaBytes, 0);
    stb_vorbis_alloc alloc{arena.data(), int(arena.size())};
    v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &error, &alloc);
    if (v || error != VORBIS_outofmem) break;
  }
  if (!v) return fail(fmt::format("not a Vorbis stream (stb_vorbis error {})", error));
  std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> guard(v, stb_vorbis_close);

  const stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels < 1 || info.channels > kMaxClipChannels) {
    return fail(fmt::format("{} channels (only mono and stereo are supported)", info.channels));
  }
  if (info.sample_rate < 1000 || info.sample_rate > 384000) {
    return fail(fmt::format("sample rate {} Hz out of range", info.sample_rate));
  }

  DecodedAudio out;
  out.channels = info.channels;
  out.sampleRate = int(info.sample_rate);
  // Decode in blocks instead of trusting the stream's own length field.
  constexpr int kBlockFrames = 4096;
  std::vector<short> block(size_t(kBlockFrames) * size_t(info.channels));
  for (;;) {
    const int frames =
        stb_vorbis_get_samples_short_interleaved(v, info.channels, block.data(), int(block.size()));
    if (frames <= 0) break;
    out.samples.insert(out.samples.end(), block.begin(),
                       block.begin() + size_t(frames) * size_t(info.channels));
  }
  if (out.samples.empty()) return fail("no audio frames");
  out.ok = true;
  return out;
}

}  // namespace kb::audio_detail
