#pragma once
// UiFont: one TrueType / OpenType font file, baked on demand into glyph atlases (stb_truetype), one
// atlas per size step. Covers ASCII, Latin-1 and common punctuation; other characters draw as '?'.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiTexture.h"

namespace kb {

/// A glyph at its face's pixel size: box relative to the pen on the baseline (y down), atlas uvs.
struct UiGlyph {
  Vec2 boxMin{0.0f};
  Vec2 boxMax{0.0f};
  Vec2 uvMin{0.0f};
  Vec2 uvMax{0.0f};
  float advance = 0.0f;
  bool visible() const { return boxMax.x > boxMin.x && boxMax.y > boxMin.y; }
};

/// A font baked at one pixel size (the em size).
struct UiFontFace {
  float pixelSize = 0.0f;
  float ascent = 0.0f;      ///< pixels above the baseline
  float descent = 0.0f;     ///< pixels below the baseline (positive)
  float lineHeight = 0.0f;  ///< baseline to baseline
  UiTexture texture;        ///< white RGB, glyph coverage in alpha
  /// The glyph for `codepoint`, or for '?' when the font or the bake lacks it.
  const UiGlyph& glyph(std::uint32_t codepoint) const;

  std::vector<std::uint32_t> codepoints;  // sorted
  std::vector<UiGlyph> glyphs;            // parallel to codepoints
  UiGlyph none;
};

class UiFont {
 public:
  ~UiFont();
  /// Reads a font file. nullptr (and one log line naming the file) when it cannot be read or parsed.
  static std::unique_ptr<UiFont> load(const std::string& path);

  const std::string& path() const { return m_path; }
  /// The face for text `pixels` high on screen: the nearest size step at or above it (at most 128; larger
  /// text scales that face up). Baked on first use (a few milliseconds); kept for the font's life.
  const UiFontFace& face(float pixels);
  /// The size step face(pixels) uses.
  static float sizeStep(float pixels);
  /// Kerning between two characters at `pixels`, in pixels (0 when the font has none).
  float kerning(std::uint32_t left, std::uint32_t right, float pixels) const;

 private:
  UiFont() = default;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::string m_path;
  std::vector<std::unique_ptr<UiFontFace>> m_faces;
};

}  // namespace kb
