/*
 * Turns a font file into glyph atlases that text layout can draw from. Loading only reads and
 * parses the bytes; rasterising waits until a face is asked for, which rounds the size up to a
 * fixed step, bakes a character set into one texture and caches the result. Glyph lookup then
 * works on that baked face alone, while kerning goes back to the parsed font. Both the baking and
 * the kerning scale by em size, so their pixel values agree.
 */
#include "platform/ui/UiFont.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"

namespace kb {
namespace {
// Must stay ascending, since sizeStep takes the first entry that is large enough.
constexpr float kSteps[] = {10, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128};
constexpr std::uint32_t kExtra[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                    0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x00D7};
}  // namespace

// stbtt_fontinfo keeps a pointer into the bytes it was initialised with, so data must live as long
// as info and must not be resized after loading.
struct UiFont::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

// Defined here because unique_ptr needs the complete Impl to destroy it.
UiFont::~UiFont() = default;

std::unique_ptr<UiFont> UiFont::load(const std::string& path) {
  // Fonts are a few hundred kilobytes; past this a file is not one.
  constexpr std::size_t kMaxFontBytes = 32u << 20;
  std::string bytes, why;
  if (!readWholeFile(path, kMaxFontBytes, bytes, why)) {
    logWarning("UI: font file '{}' cannot be read ({})", path, why);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->data.assign(bytes.begin(), bytes.end());
  // Empty data skips the stb call and takes the same failure path as a negative offset. Index 0
  // picks the first font of a collection.
  const int offset = impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
    logWarning("UI: font file '{}' is not a font stb_truetype can read", path);
    return nullptr;
  }
  std::unique_ptr<UiFont> font(new UiFont());
  font->m_impl = std::move(impl);
  font->m_path = path;
  return font;
}

// For example 21 gives 24, and 200 passes every entry and gives 128.
float UiFont::sizeStep(float pixels) {
  for (float s : kSteps)
    if (s >= pixels) return s;
  return kSteps[std::size(kSteps) - 1];
}

float UiFont::kerning(std::uint32_t left, std::uint32_t right, float pixels) const {
  const float scale = stbtt_ScaleForMappingEmToPixels(&m_impl->info, pixels);
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&m_impl->info, static_cast<int>(left), static_cast<int>(right))) *
         scale;
}

// Tries cp, then '?', then the none glyph, which has an empty box and zero advance, so the
// reference returned is valid whatever the input.
const UiGlyph& UiFontFace::glyph(std::uint32_t cp) const {
  auto find = [&](std::uint32_t c) -> const UiGlyph* {
    auto it = std::lower_bound(codepoints.begin(), codepoints.end(), c);
    if (it == codepoints.end() || *it != c) return nullptr;
    return &glyphs[static_cast<std::size_t>(it - codepoints.begin())];
  };
  if (const UiGlyph* g = find(cp)) return *g;
  if (const UiGlyph* g = find('?')) return *g;
  return none;
}

const UiFontFace& UiFont::face(float pixels) {
  const float step = sizeStep(pixels);
  // Exact float comparison works because both sides come unchanged from kSteps.
  for (auto& f : m_faces)
    if (f->pixelSize == step) return *f;

  auto face = std::make_unique<UiFontFace>();
  face->pixelSize = step;
  const stbtt_fontinfo& info = m_impl->info;
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, step);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  face->ascent = static_cast<float>(asc) * scale;
  // stb reports descent as negative below the baseline, hence the sign flip. With ascent 1920,
  // descent -512, gap 0 and scale 1/64, this gives 30, 8 and a line height of 38.
  face->descent = static_cast<float>(-desc) * scale;
  face->lineHeight = static_cast<float>(asc - desc + gap) * scale;

  std::vector<int> cps;
  for (int c = 32; c < 127; ++c) cps.push_back(c);
  for (int c = 160; c < 256; ++c) cps.push_back(c);
  for (std::uint32_t c : kExtra) cps.push_back(static_cast<int>(c));
  // Characters the font lacks are left out so they fall back to '?' rather than a blank box.
  std::erase_if(cps, [&](int c) { return c != ' ' && stbtt_FindGlyphIndex(&info, c) == 0; });
  // Sorting has to come before packing: glyph() searches by bisection, and packed[i] must describe
  // cps[i].
  std::sort(cps.begin(), cps.end());

  std::vector<stbtt_packedchar> packed(cps.size());
  stbtt_pack_range range{};
  // STBTT_POINT_SIZE selects em-based scaling, matching the scale used for the metrics above.
  range.font_size = STBTT_POINT_SIZE(step);
  range.array_of_unicode_codepoints = cps.data();
  range.num_chars = static_cast<int>(cps.size());
  range.chardata_for_range = packed.data();

  std::vector<unsigned char> alpha;
  int w = 256, h = 256;
  bool ok = false;
  while (!ok && w <= 4096) {
    alpha.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), w, h, 0, 1, nullptr)) break;
    ok = stbtt_PackFontRanges(&pc, m_impl->data.data(), 0, &range, 1) != 0;
    stbtt_PackEnd(&pc);
    // Doubles width and height in turn: 256x256, 512x256, 512x512, 1024x512 and so on. Each try
    // starts again on a cleared bitmap.
    if (!ok) (w == h ? w : h) *= 2;
  }
  if (!ok)
    logWarning("UI: font '{}' at {} px does not fit a 4096 px atlas; some characters are missing", m_path,
               step);

  face->texture.resize(w, h);
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    std::uint8_t* p = face->texture.pixels.data() + i * 4;
    // White RGB lets a quad's tint set the text colour, with coverage only in alpha.
    p[0] = p[1] = p[2] = 255;
    p[3] = alpha[i];
  }
  face->codepoints.assign(cps.begin(), cps.end());
  face->glyphs.resize(cps.size());
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const stbtt_packedchar& pc = packed[i];
    UiGlyph& g = face->glyphs[i];
    g.boxMin = {pc.xoff, pc.yoff};
    g.boxMax = {pc.xoff2, pc.yoff2};
    g.uvMin = {static_cast<float>(pc.x0) / static_cast<float>(w),
               static_cast<float>(pc.y0) / static_cast<float>(h)};
    g.uvMax = {static_cast<float>(pc.x1) / static_cast<float>(w),
               static_cast<float>(pc.y1) / static_cast<float>(h)};
    g.advance = pc.xadvance;
  }
  // Faces are held by pointer, so references returned earlier survive the vector's growth.
  m_faces.push_back(std::move(face));
  return *m_faces.back();
}

}  // namespace kb
