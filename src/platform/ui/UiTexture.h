#pragma once
// CPU-side RGBA images the UI draws from (sprite atlas, font atlases).

#include <cstdint>
#include <vector>

namespace kb {

/// An RGBA8 image, rows top to bottom, not premultiplied. `version` grows on every change so a GPU copy
/// knows when to upload again.
struct UiTexture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  ///< width * height * 4 bytes
  std::uint32_t version = 1;

  void resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    ++version;
  }
  /// Pointer to the pixel at (x, y); nullptr when outside.
  std::uint8_t* at(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return pixels.data() +
           (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
  const std::uint8_t* at(int x, int y) const { return const_cast<UiTexture*>(this)->at(x, y); }
};

}  // namespace kb
