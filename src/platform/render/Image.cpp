#include "platform/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/Log.h"

namespace kb {

namespace {
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
constexpr int kMaxSide = 16384;

std::uint32_t bigEndian(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Every chunk's declared length fits in the bytes that follow it. stb_image grows its buffer to a
// chunk's declared length before reading it, so a 100-byte file could otherwise ask for 2 GB.
bool pngChunksFit(const unsigned char* data, std::size_t size) {
  std::size_t at = 8;  // after the signature
  while (at < size) {
    if (size - at < 12) return false;  // length, type and CRC at least
    const std::size_t length = bigEndian(data + at);
    if (length > size - at - 12) return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

// True when the image data inflates to no more than the declared size needs (with room for
// interlacing). stb_image grows its output as long as the stream goes on, so a 1 MB file of
// compressed zeros would become a gigabyte before it noticed. Counts only; stb_image decodes.
bool pngInflatesWithinSize(const unsigned char* data, std::size_t size) {
  if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) return true;  // stb_image refuses it
  const std::uint64_t w = bigEndian(data + 16), h = bigEndian(data + 20);
  const int depth = data[24], colourType = data[25];
  const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const std::uint64_t rowBytes = (w * std::uint64_t(channels) * std::uint64_t(depth) + 7) / 8 + 1;
  const std::uint64_t limit = 2 * rowBytes * h + 65536;
  z_stream z{};
  bool rawDeflate = false;  // Apple's CgBI files leave out the zlib header
  std::size_t at = 8;
  std::vector<unsigned char> out(std::size_t{64} * 1024);
  std::uint64_t produced = 0;
  bool started = false, ok = true, done = false;
  while (ok && !done && at + 12 <= size) {
    const std::size_t length = bigEndian(data + at);
    const unsigned char* type = data + at + 4;
    if (std::memcmp(type, "CgBI", 4) == 0) rawDeflate = true;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      if (!started && inflateInit2(&z, rawDeflate ? -15 : 15) != Z_OK) return true;
      started = true;
      z.next_in = const_cast<unsigned char*>(data + at + 8);
      z.avail_in = static_cast<uInt>(length);
      while (z.avail_in > 0 && ok && !done) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int r = inflate(&z, Z_NO_FLUSH);
        produced += out.size() - z.avail_out;
        if (produced > limit) ok = false;
        if (r == Z_STREAM_END) done = true;
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) done = true;  // stb_image reports it
        if (r == Z_BUF_ERROR) break;                                          // wants the next chunk's bytes
      }
    }
    at += 12 + length;
  }
  if (started) inflateEnd(&z);
  return ok;
}
}  // namespace

Color Image::at(int x, int y) const {
  if (empty() || x < 0 || y < 0 || x >= width || y >= height) return Color(0, 0, 0, 0);
  const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Image::set(int x, int y, Color c) {
  if (empty() || x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

Color Image::average(int x, int y, int w, int h) const {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
  if (empty() || x1 <= x0 || y1 <= y0) return Color(0, 0, 0, 0);
  double sum[4] = {0, 0, 0, 0};
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      const uint8_t* p = &pixels[(size_t(j) * size_t(width) + size_t(i)) * 4];
      for (int c = 0; c < 4; ++c) sum[c] += p[c];
    }
  double n = double(x1 - x0) * double(y1 - y0) * 255.0;
  return Color(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), float(sum[3] / n));
}

Image Image::filled(int width, int height, Color fill) {
  Image img;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return img;
  img.width = width;
  img.height = height;
  img.pixels.resize(size_t(width) * size_t(height) * 4);
  uint8_t c[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
  for (size_t i = 0; i < img.pixels.size(); i += 4) std::memcpy(&img.pixels[i], c, 4);
  return img;
}

Image Image::loadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    logWarning("RENDER: [{}] could not load image (not a regular file), using no texture", path);
    return {};
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxImageFileBytes) {
    logWarning("RENDER: [{}] could not load image (larger than {} bytes), using no texture", path,
               kMaxImageFileBytes);
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes(static_cast<std::size_t>(size));
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    logWarning("RENDER: [{}] could not load image (read failed), using no texture", path);
    return {};
  }
  return decode(bytes.data(), bytes.size(), path);
}

Image Image::decode(const void* bytes, std::size_t size, const std::string& name) {
  Image img;
  if (size == 0 || size > kMaxImageFileBytes) {
    logWarning("RENDER: [{}] could not load image ({} bytes), using no texture", name, size);
    return img;
  }
  const auto* data = static_cast<const stbi_uc*>(bytes);
  const int length = static_cast<int>(size);
  // PNG only. Debian's stb_image reads or writes out of bounds on some damaged JPEG and PNM files (a
  // Huffman table longer than 256 codes, a 16-bit PNM: both found by fuzzing), so no other format
  // reaches it.
  static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < sizeof kPng || std::memcmp(data, kPng, sizeof kPng) != 0) {
    logWarning("RENDER: [{}] could not load image (not a PNG file), using no texture", name);
    return img;
  }
  if (!pngChunksFit(data, size)) {
    logWarning(
        "RENDER: [{}] could not load image (a PNG chunk runs past the end of the file), using no texture",
        name);
    return img;
  }
  int w = 0, h = 0, channels = 0;
  // The header's size first: stb_image allocates the whole declared image before it decodes a row.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
    const char* why = stbi_failure_reason();
    logWarning("RENDER: [{}] could not load image ({}), using no texture", name, why ? why : "unknown");
    return img;
  }
  if (w <= 0 || h <= 0 || w > kMaxDecodeSide || h > kMaxDecodeSide || 1LL * w * h > kMaxDecodePixels) {
    logWarning(
        "RENDER: [{}] image size {}x{} is above the {}x{} (at most {} pixels) decoded, using no texture",
        name, w, h, kMaxDecodeSide, kMaxDecodeSide, kMaxDecodePixels);
    return img;
  }
  if (!pngInflatesWithinSize(data, size)) {
    logWarning(
        "RENDER: [{}] could not load image (its data inflates beyond its {}x{} pixels), using no texture",
        name, w, h);
    return img;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    logWarning("RENDER: [{}] could not load image ({}), using no texture", name, why ? why : "unknown");
    return img;
  }
  if (w <= 0 || h <= 0 || w > kMaxDecodeSide || h > kMaxDecodeSide || 1LL * w * h > kMaxDecodePixels) {
    logWarning("RENDER: [{}] image size {}x{} not supported, using no texture", name, w, h);
    stbi_image_free(pixels);
    return img;
  }
  img.width = w;
  img.height = h;
  img.pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
  stbi_image_free(pixels);
  return img;
}

bool Image::writePng(const std::string& path, bool flipRows) const {
  if (empty()) {
    logError("RENDER: [{}] no pixels to write, screenshot skipped", path);
    return false;
  }
  int stride = width * 4;
  const uint8_t* first = pixels.data();
  // A negative stride walks the rows from the last one up.
  if (flipRows) first += size_t(height - 1) * size_t(stride);
  // Encoded in memory first, then written with every step checked: stb's own file writer does not
  // report a short write, so a full disk would leave an empty or cut PNG behind a success.
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, first, flipRows ? -stride : stride)) {
    logError("RENDER: [{}] could not encode the PNG", path);
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    logError("RENDER: [{}] could not write PNG: {}", path, std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
  const int err = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    logError("RENDER: [{}] could not write PNG: {}", path, std::strerror(written ? errno : err));
    return false;
  }
  return true;
}

Vec2 Sprite::uvMin() const {
  if (textureSize.x <= 0 || textureSize.y <= 0) return Vec2(0);
  return Vec2(rectMin.x / textureSize.x, 1.0f - (rectMin.y + rectSize.y) / textureSize.y);
}

Vec2 Sprite::uvMax() const {
  if (textureSize.x <= 0 || textureSize.y <= 0) return Vec2(1);
  return Vec2((rectMin.x + rectSize.x) / textureSize.x, 1.0f - rectMin.y / textureSize.y);
}

}  // namespace kb
