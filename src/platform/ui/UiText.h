#pragma once
// UiText: a text in a font by name, sized in canvas units, aligned and wrapped inside the object's
// rectangle, with an optional outline and drop shadow. Text is UTF-8.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiAlign.h"
#include "platform/ui/UiGraphic.h"

namespace kb {

struct UiFontFace;

/// UTF-8 to code points; a malformed sequence gives U+FFFD for its first byte and decoding goes on.
std::u32string decodeUtf8(std::string_view text);

/// One laid-out line: code points [begin, end) of the decoded text, and its width.
struct UiTextLine {
  std::size_t begin = 0, end = 0;
  float width = 0.0f;
};

class UiText : public UiGraphic {
  KB_COMPONENT(UiText, UiGraphic)

 public:
  UiText() { raycastTarget = false; }

  std::string text;
  /// A font name (see UiFontLibrary): "BebasNeue" for titles and numbers, "Inter" for body text.
  std::string font = "Inter";
  /// Em size in canvas units.
  float fontSize = 36.0f;
  UiAlign alignment = UiAlign::Center;
  /// Breaks lines at spaces to fit the rectangle's width; otherwise only at '\n'.
  bool wrap = true;
  /// Multiplies the font's line height.
  float lineSpacing = 1.0f;
  /// Outline drawn around the glyphs, canvas units; 0 for none.
  float outlineWidth = 0.0f;
  Color outlineColor{0, 0, 0, 1};
  /// Offset of a drop shadow in canvas units (y up); zero for none.
  Vec2 shadowOffset{0.0f, 0.0f};
  Color shadowColor{0, 0, 0, 0.6f};

  void setText(std::string_view t) { text = std::string(t); }
  void SetText(std::string value) { text = std::move(value); }

  /// Breaks `codepoints` into lines no wider than `maxWidth` (when `wrap` and maxWidth > 0), in the
  /// face's pixels times `k`. A word longer than a line stays whole on its own line.
  static std::vector<UiTextLine> layoutLines(const UiFontFace& face, float k,
                                             const std::u32string& codepoints, float maxWidth, bool wrap);

  void draw(UiDrawContext& ctx, const UiBox& rect) override;
  /// Lines of the last draw (for tests and tools).
  int lastLineCount() const { return m_lastLines; }

 private:
  int m_lastLines = 0;
};

}  // namespace kb
