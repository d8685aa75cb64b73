/*
 * Draws lines of text over a window by queuing one quad for a dark band and one for each visible
 * glyph, then handing the whole list to a GL pass. The fonts and the pass are created when first
 * needed and kept between calls, but the pass is rebuilt when a different window is given. Text is
 * measured before anything is queued, since the band needs the widest line and has to go into the
 * list ahead of the glyphs.
 */
#include "platform/app/ReplayHud.h"

#include "platform/render/Window.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiFont.h"
#include "platform/ui/UiFontLibrary.h"
#include "platform/ui/UiGlPass.h"

namespace kb {

ReplayHud::ReplayHud() = default;
ReplayHud::~ReplayHud() = default;

void ReplayHud::draw(Window& target, const std::vector<std::string>& lines) {
  if (!m_fonts) m_fonts = std::make_unique<UiFontLibrary>();
  UiFont* font = m_fonts->font("Inter");
  if (!font) return;
  // A new target is a new GL context (the offscreen one of a screenshot).
  if (m_target != &target || !m_pass) {
    m_pass = std::make_unique<UiGlPass>();
    m_target = &target;
  }
  const float px = 15.0f;
  // The face's own pixel size can differ from the 15 wanted, so k scales its metrics: a face of 30
  // gives k = 0.5.
  const UiFontFace& face = font->face(px);
  const float k = px / face.pixelSize;
  UiDrawList list;
  list.screenSize = target.size();
  list.textures.push_back(&face.texture);
  const float lineHeight = face.lineHeight * k;
  // The band samples one solid texel of the atlas: the middle of the underscore's stroke.
  const UiGlyph& bar = face.glyph('_');
  float widest = 0.0f;
  for (const std::string& line : lines) {
    float w = 0.0f;
    for (unsigned char c : line) w += face.glyph(c).advance * k;
    widest = std::max(widest, w);
  }
  if (bar.visible()) {
    UiQuad band;
    // Leaves 8 units beside the widest line and 6 above and below the text: three lines of height
    // 20 give a height of 72.
    band.box = {Vec2(0.0f), Vec2(widest + 16.0f, lineHeight * static_cast<float>(lines.size()) + 12.0f)};
    const Vec2 mid = (bar.uvMin + bar.uvMax) * 0.5f;
    band.uvMin = band.uvMax = mid;
    band.color = Color(0.0f, 0.0f, 0.0f, 0.6f);
    list.quads.push_back(band);
  }
  float y = 6.0f + face.ascent * k;
  for (const std::string& line : lines) {
    float x = 8.0f;
    for (unsigned char c : line) {
      const UiGlyph& g = face.glyph(c);
      if (g.visible()) {
        UiQuad q;
        q.box = {Vec2(x, y) + g.boxMin * k, Vec2(x, y) + g.boxMax * k};
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        q.color = Color(1.0f, 0.95f, 0.6f, 1.0f);
        list.quads.push_back(q);
      }
      x += g.advance * k;
    }
    y += lineHeight;
  }
  m_pass->draw(list, target.drawableSize());
}

}  // namespace kb
