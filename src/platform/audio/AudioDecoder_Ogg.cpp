// Ogg Vorbis decoding through the reference decoder (libvorbisfile).

#include <fmt/core.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/audio/AudioDecoder.h"

namespace kb::audio_detail {
namespace {

DecodedAudio fail(std::string why) {
  DecodedAudio d;
  d.error = std::move(why);
  return d;
}

/// Walks the Ogg pages: each must be complete with a correct checksum, and the last must carry the
/// end-of-stream flag. The decoder itself resynchronises past a damaged page and decodes a cut file up
/// to the cut, so without this a broken file would play as a silently shortened clip.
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
    if (oggPageChecksum(bytes.subspan(pos, pageSize)) != stored)
      return "page checksum mismatch (damaged file)";
    lastWasEnd = (flags & 0x04) != 0;
    pos += pageSize;
    ++pages;
  }
  if (pages == 0) return "empty file";
  if (!lastWasEnd) return "no end-of-stream page (file cut short)";
  return nullptr;
}

/// The bytes being decoded, read front to back. No seek callback: the decoder then reads the stream
/// once, in order, instead of bisecting the file to find chained links.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
  auto& r = *static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  const size_t items = std::min(count, (r.bytes.size() - r.pos) / size);
  std::memcpy(out, r.bytes.data() + r.pos, items * size);
  r.pos += items * size;
  return items;
}

const char* openError(int code) {
  switch (code) {
    case OV_ENOTVORBIS:
      return "not a Vorbis stream";
    case OV_EVERSION:
      return "unsupported Vorbis version";
    case OV_EBADHEADER:
      return "damaged Vorbis header";
    case OV_EREAD:
      return "read error";
    default:
      return "Vorbis stream refused";
  }
}

}  // namespace

uint32_t oggPageChecksum(std::span<const uint8_t> page) {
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

OggLayout probeOgg(std::span<const uint8_t> bytes) {
  OggLayout out;
  if (const char* why = checkOggPages(bytes)) {
    out.error = why;
    return out;
  }
  // The headers are read forward only, as decoding reads them. (A seekable open would report the
  // length itself, but it leaks inside libvorbisfile on some damaged files.)
  MemoryReader reader{bytes, 0};
  const ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
  OggVorbis_File vf;
  if (const int code = ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks); code < 0) {
    out.error = fmt::format("{} (vorbisfile error {})", openError(code), code);
    return out;
  }
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&vf};

  const vorbis_info* info = ov_info(&vf, -1);
  if (!info) {
    out.error = "no Vorbis stream information";
    return out;
  }
  if (info->channels < 1 || info->channels > kMaxClipChannels) {
    out.error = fmt::format("{} channels (only mono and stereo are supported)", info->channels);
    return out;
  }
  if (info->rate < 1000 || info->rate > 384000) {
    out.error = fmt::format("sample rate {} Hz out of range", info->rate);
    return out;
  }
  // The length: each logical stream's last granule position (its sample count at its end), summed
  // over chained streams. The pages were checked whole above.
  std::vector<std::pair<uint32_t, int64_t>> ends;  // serial number, last granule position
  for (size_t pos = 0; pos < bytes.size();) {
    const uint8_t* p = bytes.data() + pos;
    const size_t segments = p[26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += p[27 + i];
    int64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = int64_t(uint64_t(granule) << 8 | p[6 + i]);
    const uint32_t serial =
        uint32_t(p[14]) | uint32_t(p[15]) << 8 | uint32_t(p[16]) << 16 | uint32_t(p[17]) << 24;
    if ((p[5] & 0x02) != 0 || ends.empty() || ends.back().first != serial) ends.emplace_back(serial, 0);
    if (granule >= 0) ends.back().second = std::max(ends.back().second, granule);
    pos += 27 + segments + body;
  }
  int64_t frames = 0;
  const int64_t maxFrames = int64_t(kMaxClipSeconds) * info->rate;
  for (const auto& [serial, end] : ends) {
    frames += std::min(end, maxFrames + 1);
    if (frames > maxFrames) {
      out.error = fmt::format("longer than {} s", kMaxClipSeconds);
      return out;
    }
  }
  if (frames <= 0) {
    out.error = "no audio frames";
    return out;
  }
  out.ok = true;
  out.channels = info->channels;
  out.sampleRate = int(info->rate);
  out.frames = int64_t(frames);
  return out;
}

DecodedAudio decodeOgg(std::span<const uint8_t> bytes) {
  if (const char* why = checkOggPages(bytes)) return fail(why);

  MemoryReader reader{bytes, 0};
  const ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
  OggVorbis_File vf;
  if (const int code = ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks); code < 0) {
    return fail(fmt::format("{} (vorbisfile error {})", openError(code), code));
  }
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&vf};

  const vorbis_info* info = ov_info(&vf, -1);
  if (!info) return fail("no Vorbis stream information");
  if (info->channels < 1 || info->channels > kMaxClipChannels) {
    return fail(fmt::format("{} channels (only mono and stereo are supported)", info->channels));
  }
  if (info->rate < 1000 || info->rate > 384000) {
    return fail(fmt::format("sample rate {} Hz out of range", info->rate));
  }

  DecodedAudio out;
  out.channels = info->channels;
  out.sampleRate = int(info->rate);
  const size_t maxValues = size_t(kMaxClipSeconds) * size_t(out.sampleRate) * size_t(out.channels);
  // Decode in blocks instead of trusting the stream's own length field.
  std::array<char, 16384> block{};
  int link = 0;
  for (;;) {
    const long got = ov_read(&vf, block.data(), int(block.size()), 0 /*little endian*/, 2, 1, &link);
    if (got == 0) break;
    if (got == OV_HOLE) return fail("gap in the stream (pages missing)");
    if (got < 0) return fail(fmt::format("damaged audio packet (vorbisfile error {})", got));
    // A chained file whose later link changes the layout cannot be one clip.
    const vorbis_info* now = ov_info(&vf, link);
    if (!now || now->channels != out.channels || now->rate != info->rate) {
      return fail("chained streams with different channel counts or rates");
    }
    const size_t values = size_t(got) / 2;
    if (out.samples.size() + values > maxValues) {
      return fail(fmt::format("longer than {} s", kMaxClipSeconds));
    }
    const size_t at = out.samples.size();
    out.samples.resize(at + values);
    std::memcpy(out.samples.data() + at, block.data(), values * 2);
  }
  if (out.samples.size() < size_t(out.channels)) return fail("no audio frames");
  out.samples.resize(out.samples.size() - out.samples.size() % size_t(out.channels));
  out.ok = true;
  return out;
}

}  // namespace kb::audio_detail
