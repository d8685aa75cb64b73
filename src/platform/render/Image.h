#pragma once
// Image: RGBA8 pixels on the CPU, loaded from and written to PNG files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace kb {

/// RGBA, 8 bits a channel, rows top to bottom. An empty image has width 0 and no pixels.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  ///< width·height·4 bytes

  bool empty() const {
    return width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height) * 4;
  }
  /// Pixel at (x, y) from the top-left; transparent black outside the image.
  Color at(int x, int y) const;
  void set(int x, int y, Color c);
  /// Mean colour over a rectangle (clipped to the image); transparent black when nothing is left.
  Color average(int x, int y, int w, int h) const;

  /// A width × height image filled with `fill`; empty when a size is not positive or too large.
  static Image filled(int width, int height, Color fill);
  /// Largest image decoded: a side of kMaxDecodeSide pixels and kMaxDecodePixels in all (64 MB as
  /// RGBA). The size a file declares is checked before any pixel is decoded, so a small file that
  /// claims 16384 × 16384 costs nothing. Files above kMaxImageFileBytes are not read.
  static constexpr int kMaxDecodeSide = 8192;
  static constexpr long long kMaxDecodePixels = 4096LL * 4096LL;
  static constexpr std::size_t kMaxImageFileBytes = 64u << 20;

  /// Loads a PNG file as RGBA. Logs one line and returns an empty image on failure (other formats
  /// included: the decoder is not safe on damaged files of its other formats).
  [[nodiscard]] static Image loadFile(const std::string& path);
  /// Decodes an image file held in memory; `name` is the file named in the log line on failure.
  [[nodiscard]] static Image decode(const void* bytes, std::size_t size, const std::string& name);
  /// Writes PNG. `flipRows` writes the rows bottom to top (OpenGL read-back order). Logs on failure.
  [[nodiscard]] bool writePng(const std::string& path, bool flipRows = false) const;
};

/// A rectangle of a texture to draw: pixels of the texture, and the pivot inside it (0..1, (0.5, 0.5) =
/// centre, (0, 0) = top-left).
struct Sprite {
  uint32_t texture = 0;  ///< renderer texture handle; 0 = none (white)
  Vec2 textureSize{0};   ///< pixels of the whole texture
  Vec2 rectMin{0};       ///< pixels from the texture's top-left
  Vec2 rectSize{0};      ///< pixels
  Vec2 pivot{0.5f, 0.5f};

  /// Texture coordinates of the rectangle's bottom-left (min) and top-right (max) corners: v runs up,
  /// the renderer uploads images so v = 1 is the image's top row.
  Vec2 uvMin() const;
  Vec2 uvMax() const;
};

}  // namespace kb
