/*
 * Draws a UTF-8 string as textured glyph quads. draw() decodes the text, has layoutLines() split
 * the code points into index ranges with widths, aligns the block in the rectangle and emits the
 * glyphs once per layer. Canvas units with y up become window pixels with y down before the
 * layout, so line widths and the box width compare directly.
 */
#include "platform/ui/UiText.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/ui/UiAlignNames.h"
#include "platform/ui/UiFontLibrary.h"

namespace kb {

KB_DEFINE_COMPONENT(UiText, "UiText")

void UiText::describe(TypeBuilder<UiText>& t) {
  t.field("text", &UiText::text);
  t.field("font", &UiText::font);
  t.field("fontSize", &UiText::fontSize);
  t.field("alignment", &UiText::alignment);
  t.field("wrap", &UiText::wrap);
  t.field("lineSpacing", &UiText::lineSpacing);
  t.field("outlineWidth", &UiText::outlineWidth);
  t.field("outlineColor", &UiText::outlineColor);
  t.field("shadowOffset", &UiText::shadowOffset);
  t.field("shadowColor", &UiText::shadowColor);
  t.op("SetText", &UiText::SetText);
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a stray continuation byte or an invalid
    // lead, which clears ok before kMin is indexed.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are malformed too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest code point each length may carry: C0 80 decodes to 0, below 0x80,
    // and is refused. Only one byte is skipped, and the lone 80 fails too, so the pair gives two
    // U+FFFD.
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

std::vector<UiTextLine> UiText::layoutLines(const UiFontFace& face, float k, const std::u32string& cps,
                                            float maxWidth, bool wrapLines) {
  std::vector<UiTextLine> lines;
  auto advance = [&](std::size_t i) { return face.glyph(cps[i]).advance * k; };
  const bool limit = wrapLines && maxWidth > 0.0f;
  UiTextLine line;
  std::size_t i = 0;
  while (i < cps.size()) {
    if (cps[i] == U'\n') {
      line.end = i;
      lines.push_back(line);
      line = {i + 1, i + 1, 0.0f};
      ++i;
      continue;
    }
    // The next word with the spaces before it.
    std::size_t j = i;
    float spaces = 0.0f, word = 0.0f;
    while (j < cps.size() && cps[j] == U' ') spaces += advance(j++);
    const std::size_t wordStart = j;
    while (j < cps.size() && cps[j] != U' ' && cps[j] != U'\n') word += advance(j++);
    if (limit && line.end > line.begin && line.width + spaces + word > maxWidth) {
      lines.push_back(line);
      line = {wordStart, j, word};
    } else {
      line.end = j;
      line.width += spaces + word;
    }
    i = j;
  }
  line.end = std::max(line.end, line.begin);
  // The last line is pushed even when empty, so the result has at least one line, which draw()
  // needs for its size() - 1.
  lines.push_back(line);
  return lines;
}

void UiText::draw(UiDrawContext& ctx, const UiBox& rect) {
  m_lastLines = 0;
  if (text.empty() || fontSize <= 0.0f) return;
  UiFont* f = ctx.fonts.font(font);
  if (!f) return;
  const float px = fontSize * ctx.scale;
  const UiFontFace& face = f->face(px);
  const float k = px / face.pixelSize;
  const int tex = ctx.textureIndex(face.texture);

  const std::u32string cps = decodeUtf8(text);
  // Flipping y swaps the edges: at scale 2 and screen height 720, canvas y 100 to 150 becomes 420
  // to 520, with rect.max.y as the top.
  const UiBox box{{rect.min.x * ctx.scale, ctx.screenHeight - rect.max.y * ctx.scale},
                  {rect.max.x * ctx.scale, ctx.screenHeight - rect.min.y * ctx.scale}};
  const auto lines = layoutLines(face, k, cps, box.size().x, wrap);
  m_lastLines = static_cast<int>(lines.size());
  const float lineH = face.lineHeight * k * lineSpacing;
  const float blockH = (face.ascent + face.descent) * k + lineH * static_cast<float>(lines.size() - 1);
  const float top = box.min.y + (box.size().y - blockH) * alignYFromTop(alignment);

  struct Layer {
    Vec2 offset;
    Color color;
  };
  std::vector<Layer> layers;
  const Color base = drawColor();
  // Shadow and outline fade with the text: a shadow alpha of 0.6 under a draw alpha of 0.5 gives
  // 0.3.
  auto faded = [&](Color c) { return Color{c.r, c.g, c.b, c.a * base.a}; };
  if (shadowOffset != Vec2(0.0f) && shadowColor.a > 0.0f)
    layers.push_back({Vec2(shadowOffset.x, -shadowOffset.y) * ctx.scale, faded(shadowColor)});
  if (outlineWidth > 0.0f && outlineColor.a > 0.0f) {
    const float o = outlineWidth * ctx.scale;
    for (int d = 0; d < 8; ++d) {
      const float a = static_cast<float>(d) * kPi * 0.25f;
      layers.push_back({Vec2(std::cos(a), std::sin(a)) * o, faded(outlineColor)});
    }
  }
  layers.push_back({Vec2(0.0f), base});

  // A layer covers all lines before the next one starts, and the fill comes last; going glyph by
  // glyph would let one letter's outline cover its neighbour's fill.
  for (const Layer& layer : layers) {
    for (std::size_t li = 0; li < lines.size(); ++li) {
      const UiTextLine& ln = lines[li];
      // Whole pixels keep glyphs from blurring across texels.
      float pen = std::round(box.min.x + (box.size().x - ln.width) * alignX(alignment));
      const float baseline = std::round(top + face.ascent * k + lineH * static_cast<float>(li));
      for (std::size_t i = ln.begin; i < ln.end; ++i) {
        const UiGlyph& g = face.glyph(cps[i]);
        if (g.visible()) {
          const Vec2 at{pen + layer.offset.x, baseline + layer.offset.y};
          ctx.screenQuad({at + g.boxMin * k, at + g.boxMax * k}, g.uvMin, g.uvMax, layer.color, tex);
        }
        pen += g.advance * k;
        if (i + 1 < ln.end) pen += f->kerning(cps[i], cps[i + 1], px);
      }
    }
  }
}

}  // namespace kb
