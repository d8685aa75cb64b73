// Fuzzes decoding image files (textures and sprites of a reskin). Beyond not crashing: what decodes
// stays inside the size caps and holds exactly its pixels; nothing declared larger is ever allocated.
//
// Debian ships stb_image as a library without sanitizer or coverage instrumentation; its
// implementation is compiled into this program from the packaged header so the fuzzer sees inside it.
// The program's definitions take the place of the library's for the engine code it calls.

// stb_image copies zero bytes to a buffer it has not allocated yet (memcpy(NULL, p, 0)) on a PNG with an
// empty image-data chunk: undefined by the letter of the standard, a no-op in every C library. Only
// that check is left out, and only inside stb_image.
#pragma clang attribute push(__attribute__((no_sanitize("nonnull-attribute"))), apply_to = function)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma clang attribute pop

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/render/Image.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "image_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::setLogEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kb::Image img = kb::Image::decode(data, size, "fuzz.png");
  if (img.width == 0 && img.height == 0) {
    if (!img.pixels.empty()) fail("an empty image holds pixels");
    return 0;
  }
  if (img.width > kb::Image::kMaxDecodeSide || img.height > kb::Image::kMaxDecodeSide ||
      1LL * img.width * img.height > kb::Image::kMaxDecodePixels)
    fail("an image above the caps was decoded");
  if (img.pixels.size() != std::size_t(img.width) * std::size_t(img.height) * 4)
    fail("pixels do not match the size");
  return 0;
}
