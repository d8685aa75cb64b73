/*
 * Draws one sprite, or a plain colour, over the object's rectangle. draw first settles which
 * sprite and which texture to use, with the atlas's white sprite standing in when a name cannot be
 * resolved. It then takes one of two paths: nine quads for a sliced sprite, or a single quad that
 * may be cut down by the fill amount or shrunk to keep the aspect. The quads go through
 * canvasQuad, so the work here is in canvas units.
 */
#include "platform/ui/UiImage.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/ui/UiSpriteAtlas.h"

namespace kb {

template <>
struct EnumTable<UiImageType> {
  // The numbers must follow the order of the enumerators in UiImageType.
  static const std::vector<std::pair<const char*, int>>& entries() {
    static const std::vector<std::pair<const char*, int>> e{{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}};
    return e;
  }
};
template <>
struct EnumTable<UiFillOrigin> {
  static const std::vector<std::pair<const char*, int>>& entries() {
    static const std::vector<std::pair<const char*, int>> e{
        {"Left", 0}, {"Right", 1}, {"Bottom", 2}, {"Top", 3}};
    return e;
  }
};

KB_DEFINE_COMPONENT(UiImage, "UiImage")

void UiImage::describe(TypeBuilder<UiImage>& t) {
  t.field("sprite", &UiImage::sprite);
  t.field("imageType", &UiImage::imageType);
  t.field("sliceScale", &UiImage::sliceScale);
  t.field("fillAmount", &UiImage::fillAmount);
  t.field("fillOrigin", &UiImage::fillOrigin);
  t.field("preserveAspect", &UiImage::preserveAspect);
}

void UiImage::draw(UiDrawContext& ctx, const UiBox& rect) {
  const UiSprite* s = sprite.empty() ? &ctx.sprites.white() : ctx.sprites.find(sprite);
  // A picture brings its own texture; named sprites and the white one are in the atlas texture, so
  // sprite and texture have to change together.
  const UiTexture* texture = &ctx.sprites.texture();
  if (!s && UiSpriteAtlas::isPicturePath(sprite)) {
    if (const UiSpriteAtlas::Picture* pic = ctx.sprites.picture(sprite)) {
      s = &pic->sprite;
      texture = &pic->texture;
    } else {
      m_warned = true;  // the atlas said why
      s = &ctx.sprites.white();
    }
  }
  if (!s) {
    if (!m_warned)
      logWarning("UI: image '{}' names sprite '{}', which does not exist; drawing a plain colour",
                 object().path(), sprite);
    m_warned = true;
    s = &ctx.sprites.white();
  }
  const int tex = ctx.textureIndex(*texture);
  const Color c = drawColor();
  UiBox box = rect;

  // A Sliced image whose sprite has no slicing falls through to the single quad below, where
  // preserveAspect applies to it as well.
  if (imageType == UiImageType::Sliced && s->sliced()) {
    const Vec2 size = box.size();
    const float k = std::max(sliceScale, 0.0f);
    float l = s->borderLeft * k, r = s->borderRight * k, b = s->borderBottom * k, t = s->borderTop * k;
    // Borders wider than the rectangle shrink together so the corners stay round.
    if (l + r > size.x && l + r > 0.0f) {
      // Width 30 with borders 20 and 40 gives f = 0.5, so they become 10 and 20 and the middle
      // column vanishes.
      const float f = size.x / (l + r);
      l *= f, r *= f;
    }
    if (b + t > size.y && b + t > 0.0f) {
      const float f = size.y / (b + t);
      b *= f, t *= f;
    }
    const Vec2 texSize = (s->uvMax - s->uvMin) / s->size;  // uv per sprite pixel
    const float xs[4] = {box.min.x, box.min.x + l, box.max.x - r, box.max.x};
    // The uv cuts use the sprite's own borders, without k or the shrinking above, so a corner
    // shows its whole artwork at whatever size it is drawn.
    const float us[4] = {s->uvMin.x, s->uvMin.x + s->borderLeft * texSize.x,
                         s->uvMax.x - s->borderRight * texSize.x, s->uvMax.x};
    // Rows from the top: canvas y falls as v rises.
    const float ys[4] = {box.max.y, box.max.y - t, box.min.y + b, box.min.y};
    const float vs[4] = {s->uvMin.y, s->uvMin.y + s->borderTop * texSize.y,
                         s->uvMax.y - s->borderBottom * texSize.y, s->uvMax.y};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const UiBox q{{xs[col], ys[row + 1]}, {xs[col + 1], ys[row]}};
        if (q.empty()) continue;
        ctx.canvasQuad(q, {us[col], vs[row]}, {us[col + 1], vs[row + 1]}, c, tex);
      }
    return;
  }

  Vec2 uv0 = s->uvMin, uv1 = s->uvMax;
  if (imageType == UiImageType::Filled) {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    const Vec2 size = box.size();
    switch (fillOrigin) {
      case UiFillOrigin::Left:
        // Box and uvs are cut by the same fraction so the sprite is revealed, not squeezed: at
        // 0.25 a box from 0 to 200 ends at 50 and shows the left quarter of the sprite.
        box.max.x = box.min.x + size.x * f;
        uv1.x = uv0.x + (s->uvMax.x - s->uvMin.x) * f;
        break;
      case UiFillOrigin::Right:
        box.min.x = box.max.x - size.x * f;
        uv0.x = uv1.x - (s->uvMax.x - s->uvMin.x) * f;
        break;
      case UiFillOrigin::Bottom:
        box.max.y = box.min.y + size.y * f;
        // v grows downward while canvas y grows upward, so keeping the bottom part means moving
        // the top edge, uv0.y.
        uv0.y = uv1.y - (s->uvMax.y - s->uvMin.y) * f;
        break;
      case UiFillOrigin::Top:
        box.min.y = box.max.y - size.y * f;
        uv1.y = uv0.y + (s->uvMax.y - s->uvMin.y) * f;
        break;
    }
  } else if (preserveAspect && s->size.x > 0.0f && s->size.y > 0.0f) {
    const Vec2 size = box.size();
    // The smaller ratio makes the sprite fit both ways: a 50 by 50 sprite in a 200 by 100
    // rectangle gets k = 2 and is drawn 100 by 100.
    const float k = std::min(size.x / s->size.x, size.y / s->size.y);
    const Vec2 fit = s->size * k;
    const Vec2 mid = box.center();
    box = {mid - fit * 0.5f, mid + fit * 0.5f};
  }
  ctx.canvasQuad(box, uv0, uv1, c, tex);
}

}  // namespace kb
