/*
 * Paints the built-in sprites into one texture at construction and loads picture files on demand.
 * Each shape is a signed distance function that a Cell samples at its pixel centres and turns into
 * coverage, either blending a colour in or cutting alpha away. The constructor packs the cells in
 * rows and records a sprite for each, after which that list stays unchanged. Pictures take a
 * separate path, with a cache keyed by the path text and a texture of their own.
 */
#include "platform/ui/UiSpriteAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>

#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/render/Image.h"

namespace kb {
namespace {

// Signed distances (negative inside). Icons use units where the cell spans -1..1, y up; frames use
// pixels, y up from the cell's bottom.
float sdCircle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// Measures against a box shrunk by r and then subtracts r, which rounds the corners without
// growing the shape. With c = (48, 48), half 47 and r 22, the point (95, 48) gives q = (22, -25),
// so 22 + 0 - 22 = 0: exactly on the edge. r must not exceed the smaller half size.
float sdRoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
  const Vec2 q = glm::abs(p - c) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sdCapsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  // The clamp keeps the nearest point between a and b, which gives round ends. The 1e-9 floor
  // avoids 0/0 when a equals b, and the capsule is then a circle.
  const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

// Takes the smallest squared distance to an edge and finds the sign by counting crossings: each
// edge that passes the point's height on the tested side flips s, so an odd count means inside
// (negative). It needs at least one vertex, and neighbouring vertices must differ because each
// edge is divided by its squared length.
float sdPolygon(Vec2 p, std::initializer_list<Vec2> pts) {
  const Vec2* v = pts.begin();
  const int n = static_cast<int>(pts.size());
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

using Sdf = std::function<float(Vec2)>;

// One cell of the atlas being painted.
struct Cell {
  UiTexture& tex;
  int x0, y0, w, h;
  bool iconSpace;  // -1..1 units instead of pixels

  // Samples at pixel centres and flips y, as rows count downwards while shapes have y up. In a 128
  // pixel icon cell, row 0 gives y = 127.5 / 128 * 2 - 1, about 0.996, and row 127 about -0.996.
  Vec2 point(int x, int y) const {
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(h - 1 - y) + 0.5f;
    if (!iconSpace) return {px, py};
    return {px / static_cast<float>(w) * 2.0f - 1.0f, py / static_cast<float>(h) * 2.0f - 1.0f};
  }
  // Converts distances to pixels so that edges are one pixel soft in both spaces: a 128 pixel icon
  // has 64 pixels per unit. Only the width counts, so icon cells have to be square.
  float pixelsPerUnit() const { return iconSpace ? static_cast<float>(w) * 0.5f : 1.0f; }

  // Paints `color` over the cell where `sdf` is inside, antialiased over one pixel.
  void paint(const Sdf& sdf, Color color) {
    const float k = pixelsPerUnit();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A pixel centre on the edge gets half coverage, one 0.25 pixels inside gets 0.75, and
        // from half a pixel outwards it gets none.
        const float cover = std::clamp(0.5f - sdf(point(x, y)) * k, 0.0f, 1.0f) * color.a;
        if (cover <= 0.0f) continue;
        std::uint8_t* px = tex.at(x0 + x, y0 + y);
        const float da = px[3] / 255.0f;
        // Source-over blending with straight alpha: colours are weighted by alpha and then divided
        // by the resulting alpha, so soft edges keep their full colour instead of darkening. 0.5
        // over 0.5 gives 0.75.
        const float oa = cover + da * (1.0f - cover);
        const float src[3] = {color.r, color.g, color.b};
        for (int c = 0; c < 3; ++c) {
          const float dc = px[c] / 255.0f;
          const float oc = oa > 0.0f ? (src[c] * cover + dc * da * (1.0f - cover)) / oa : 0.0f;
          px[c] = static_cast<std::uint8_t>(std::lround(std::clamp(oc, 0.0f, 1.0f) * 255.0f));
        }
        px[3] = static_cast<std::uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
      }
  }
  // Removes what is painted where `sdf` is inside (for gaps between fingers, facets, keyholes).
  void cut(const Sdf& sdf) {
    const float k = pixelsPerUnit();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float cover = std::clamp(0.5f - sdf(point(x, y)) * k, 0.0f, 1.0f);
        std::uint8_t* px = tex.at(x0 + x, y0 + y);
        // Only alpha shrinks and the colour bytes stay. A later paint weights the old colour by
        // its alpha, so fully cut pixels add nothing to it.
        px[3] = static_cast<std::uint8_t>(std::lround(px[3] * (1.0f - cover)));
      }
  }
};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kEdge{0.62f, 0.62f, 0.66f, 1.0f};
constexpr Color kPanelFill{0.06f, 0.07f, 0.10f, 0.80f};

// Order matters within an icon: cuts remove only what is already painted. A name without a branch
// leaves the cell untouched, so each icon name placed by the constructor needs a branch here.
void paintIcon(std::string_view name, Cell& c) {
  const float gap = 0.035f;
  if (name == "IconPlay") {
    c.paint(
        [](Vec2 p) {
          // Subtracting a constant from a distance grows the shape by that much and rounds its
          // corners, here by 0.08 units or about 5 pixels.
          return sdPolygon(p, {{-0.4f, -0.56f}, {0.6f, 0.0f}, {-0.4f, 0.56f}}) - 0.08f;
        },
        kWhite);
  } else if (name == "IconPause") {
    c.paint(
        [](Vec2 p) {
          return std::min(sdRoundBox(p, {-0.3f, 0}, {0.17f, 0.62f}, 0.08f),
                          sdRoundBox(p, {0.3f, 0}, {0.17f, 0.62f}, 0.08f));
        },
        kWhite);
  } else if (name == "IconJump") {
    c.paint(
        [](Vec2 p) {
          const float head = sdPolygon(p, {{-0.62f, 0.02f}, {0.62f, 0.02f}, {0.0f, 0.66f}}) - 0.06f;
          const float shaft = sdRoundBox(p, {0.0f, -0.32f}, {0.2f, 0.42f}, 0.06f);
          return std::min(head, shaft);
        },
        kWhite);
  } else if (name == "IconShield") {
    // Dividing the point by k scales the shape, and multiplying the result by k turns it back into
    // a true distance. Without that, the edge softness and the line width cut below would change
    // with k.
    auto shield = [](Vec2 p, float k) {
      return sdPolygon(p / k,
                       {{-0.6f, 0.68f}, {-0.6f, 0.08f}, {0.0f, -0.78f}, {0.6f, 0.08f}, {0.6f, 0.68f}}) *
                 k -
             0.08f * k;
    };
    c.paint([&](Vec2 p) { return shield(p, 1.0f); }, kWhite);
    // The absolute value of a distance less gap is a band around the outline, here 0.07 units or
    // about 4.5 pixels wide, following a shield of 0.68 size.
    c.cut([&](Vec2 p) { return std::fabs(shield(p - Vec2(0, 0.04f), 0.68f)) - gap; });
  } else if (name == "IconDiamond") {
    c.paint(
        [](Vec2 p) {
          return sdPolygon(
                     p, {{-0.78f, 0.28f}, {0.0f, -0.76f}, {0.78f, 0.28f}, {0.42f, 0.66f}, {-0.42f, 0.66f}}) -
                 0.04f;
        },
        kWhite);
    // The minimum of several distances is their union, so the facet lines are cut together in one
    // pass.
    c.cut([&](Vec2 p) {
      float d = sdCapsule(p, {-0.8f, 0.28f}, {0.8f, 0.28f}, gap);
      d = std::min(d, sdCapsule(p, {-0.26f, 0.28f}, {0.0f, -0.76f}, gap));
      d = std::min(d, sdCapsule(p, {0.26f, 0.28f}, {0.0f, -0.76f}, gap));
      d = std::min(d, sdCapsule(p, {-0.42f, 0.66f}, {-0.26f, 0.28f}, gap));
      d = std::min(d, sdCapsule(p, {0.42f, 0.66f}, {0.26f, 0.28f}, gap));
      return d;
    });
  } else if (name == "IconLock") {
    c.paint(
        [](Vec2 p) {
          const float body = sdRoundBox(p, {0.0f, -0.3f}, {0.56f, 0.42f}, 0.1f);
          // The absolute value makes a ring 0.18 thick, and the maximum with 0.2 - p.y keeps only
          // its part above y = 0.2. The legs carry on from there to y = -0.1, below the body's top
          // at 0.12, so no gap shows.
          const float arc = std::max(std::fabs(sdCircle(p, {0.0f, 0.2f}, 0.32f)) - 0.09f, 0.2f - p.y);
          const float legs = std::min(sdCapsule(p, {-0.32f, 0.2f}, {-0.32f, -0.1f}, 0.09f),
                                      sdCapsule(p, {0.32f, 0.2f}, {0.32f, -0.1f}, 0.09f));
          return std::min(body, std::min(arc, legs));
        },
        kWhite);
    c.cut([](Vec2 p) {
      return std::min(sdCircle(p, {0.0f, -0.22f}, 0.11f),
                      sdRoundBox(p, {0.0f, -0.4f}, {0.045f, 0.16f}, 0.03f));
    });
  } else if (name == "IconFist") {
    const float xs[4] = {-0.42f, -0.14f, 0.14f, 0.42f};
    c.paint(
        [&](Vec2 p) {
          float d = sdRoundBox(p, {0.0f, -0.2f}, {0.58f, 0.38f}, 0.2f);
          for (float x : xs) d = std::min(d, sdRoundBox(p, {x, 0.3f}, {0.135f, 0.26f}, 0.12f));
          return d;
        },
        kWhite);
    c.cut([&](Vec2 p) {
      float d = 1e9f;
      // The grooves lie halfway between neighbouring finger centres: at x = -0.28, 0 and 0.28.
      for (int i = 0; i < 3; ++i)
        d = std::min(
            d, sdCapsule(p, {(xs[i] + xs[i + 1]) * 0.5f, 0.05f}, {(xs[i] + xs[i + 1]) * 0.5f, 0.6f}, 0.02f));
      return std::min(d, std::fabs(sdCapsule(p, {-0.48f, -0.08f}, {0.16f, -0.08f}, 0.13f)) - gap);
    });
    // The 0.035 repeats gap, so the thumb is repainted up to radius 0.095, where the groove around
    // it starts. Change both together.
    c.paint([](Vec2 p) { return sdCapsule(p, {-0.48f, -0.08f}, {0.16f, -0.08f}, 0.13f - 0.035f); }, kWhite);
  } else if (name == "IconHand") {
    c.paint(
        [](Vec2 p) {
          float d = sdRoundBox(p, {0.02f, -0.3f}, {0.42f, 0.4f}, 0.2f);
          d = std::min(d, sdCapsule(p, {-0.31f, 0.0f}, {-0.34f, 0.56f}, 0.1f));
          d = std::min(d, sdCapsule(p, {-0.09f, 0.05f}, {-0.09f, 0.74f}, 0.1f));
          d = std::min(d, sdCapsule(p, {0.13f, 0.05f}, {0.14f, 0.7f}, 0.1f));
          d = std::min(d, sdCapsule(p, {0.34f, 0.0f}, {0.37f, 0.5f}, 0.09f));
          d = std::min(d, sdCapsule(p, {-0.34f, -0.36f}, {-0.7f, 0.02f}, 0.11f));
          return d;
        },
        kWhite);
  } else if (name == "IconFoot") {
    c.paint(
        [](Vec2 p) {
          float d = sdCapsule(p, {0.02f, -0.55f}, {0.1f, 0.0f}, 0.25f);
          d = std::min(d, sdCircle(p, {-0.18f, 0.46f}, 0.13f));
          d = std::min(d, sdCircle(p, {0.07f, 0.55f}, 0.1f));
          d = std::min(d, sdCircle(p, {0.26f, 0.5f}, 0.085f));
          d = std::min(d, sdCircle(p, {0.41f, 0.39f}, 0.07f));
          d = std::min(d, sdCircle(p, {0.5f, 0.24f}, 0.06f));
          return d;
        },
        kWhite);
  }
}

}  // namespace

UiSpriteAtlas::UiSpriteAtlas() {
  constexpr int kSize = 1024;
  constexpr int kPad = 2;
  m_texture.resize(kSize, kSize);

  int penX = kPad, penY = kPad, shelf = 0;
  // Fills rows from left to right and starts a new one, below the tallest cell of the last, when a
  // cell and its padding don't fit. IconFist would need 954 + 128 + 2 = 1084 pixels of 1024, so it
  // opens the second row at y = 2 + 256 + 2 = 260. With the present sprites the last row ends at
  // 518.
  auto place = [&](std::string name, int w, int h, bool icon, float bl, float br, float bt, float bb,
                   const std::function<void(Cell&)>& draw) {
    if (penX + w + kPad > kSize) {
      penX = kPad;
      penY += shelf + kPad;
      shelf = 0;
    }
    Cell cell{m_texture, penX, penY, w, h, icon};
    draw(cell);
    UiSprite s;
    s.name = std::move(name);
    // uvMin is the corner at the cell's first row, which is its top, since Cell::point flips y.
    s.uvMin = {static_cast<float>(penX) / kSize, static_cast<float>(penY) / kSize};
    s.uvMax = {static_cast<float>(penX + w) / kSize, static_cast<float>(penY + h) / kSize};
    s.size = {static_cast<float>(w), static_cast<float>(h)};
    s.borderLeft = bl, s.borderRight = br, s.borderTop = bt, s.borderBottom = bb;
    m_sprites.push_back(std::move(s));
    penX += w + kPad;
    shelf = std::max(shelf, h);
  };

  // White: sampled only in its middle so filtering never reaches the neighbours.
  place("White", 8, 8, false, 0, 0, 0, 0, [](Cell& c) { c.paint([](Vec2) { return -1.0f; }, kWhite); });
  // Leaves the middle 2 by 2 pixels of the 8. This must directly follow the White cell, as it
  // edits the last sprite, and White must be placed first, because white() returns the front of
  // the list.
  m_sprites.back().uvMin += Vec2(3.0f / kSize);
  m_sprites.back().uvMax -= Vec2(3.0f / kSize);

  const float r = 22.0f;
  // The 32 pixel borders hold the whole corner (radius 22 plus the 1 pixel margin), so stretching
  // the middle leaves the curves alone.
  place("Panel", 96, 96, false, 32, 32, 32, 32, [&](Cell& c) {
    auto box = [&](Vec2 p) { return sdRoundBox(p, {48, 48}, {47, 47}, r); };
    c.paint(box, kPanelFill);
    // Covers distances from -5 to 0: a 5 pixel line lying wholly inside the box edge.
    c.paint([&](Vec2 p) { return std::fabs(box(p) + 2.5f) - 2.5f; }, kWhite);
  });
  place("Rounded", 96, 96, false, 32, 32, 32, 32, [&](Cell& c) {
    c.paint([&](Vec2 p) { return sdRoundBox(p, {48, 48}, {47, 47}, r); }, kWhite);
  });
  place("RoundedOutline", 96, 96, false, 32, 32, 32, 32, [&](Cell& c) {
    c.paint([&](Vec2 p) { return std::fabs(sdRoundBox(p, {48, 48}, {47, 47}, r) + 2.5f) - 2.5f; }, kWhite);
  });
  // Button: a white face over a darker bottom edge, so a tint gives a saturated face with a shaded lip.
  place("Button", 96, 104, false, 32, 32, 32, 42, [&](Cell& c) {
    c.paint([&](Vec2 p) { return sdRoundBox(p, {48, 52}, {47, 51}, r); }, kEdge);
    // The face spans y 11 to 103 over an edge spanning 1 to 103, so the tops meet and 10 pixels
    // show below. The bottom border is 42 for that reason: 32 plus the lip.
    c.paint([&](Vec2 p) { return sdRoundBox(p, {48, 57}, {47, 46}, r); }, kWhite);
  });
  place("Circle", 128, 128, false, 0, 0, 0, 0, [](Cell& c) {
    c.paint([](Vec2 p) { return sdCircle(p, {64, 64}, 62); }, kWhite);
  });
  place("StickBase", 256, 256, false, 0, 0, 0, 0, [](Cell& c) {
    c.paint([](Vec2 p) { return sdCircle(p, {128, 128}, 124); }, Color(1, 1, 1, 0.22f));
    // The ring covers radii 116 to 124 and so ends flush with the disc painted before it.
    c.paint([](Vec2 p) { return std::fabs(sdCircle(p, {128, 128}, 120)) - 4.0f; }, Color(1, 1, 1, 0.9f));
    c.paint([](Vec2 p) { return std::fabs(sdCircle(p, {128, 128}, 70)) - 1.5f; }, Color(1, 1, 1, 0.35f));
  });
  place("StickKnob", 160, 160, false, 0, 0, 0, 0, [](Cell& c) {
    c.paint([](Vec2 p) { return sdCircle(p, {80, 80}, 76); }, kEdge);
    // The smaller disc sits 5 higher with a radius 5 less, so both tops meet at y = 156 and a 10
    // pixel lip shows at the bottom.
    c.paint([](Vec2 p) { return sdCircle(p, {80, 85}, 71); }, kWhite);
  });
  for (const char* icon : {"IconFist", "IconFoot", "IconJump", "IconShield", "IconHand", "IconPause",
                           "IconDiamond", "IconLock", "IconPlay"})
    place(icon, 128, 128, true, 0, 0, 0, 0, [icon](Cell& c) { paintIcon(icon, c); });
  ++m_texture.version;
}

// Matches the exact name among the built-in sprites only. The pointer stays valid for the atlas's
// life, as the list doesn't change after construction.
const UiSprite* UiSpriteAtlas::find(std::string_view name) const {
  for (const auto& s : m_sprites)
    if (s.name == name) return &s;
  return nullptr;
}

bool UiSpriteAtlas::isPicturePath(std::string_view name) {
  // Case counts, and a bare ".png" is refused: at least one character must precede the ending.
  return name.size() > 4 && name.substr(name.size() - 4) == ".png";
}

const UiSpriteAtlas::Picture* UiSpriteAtlas::picture(std::string_view path) {
  // A cached nullptr is returned as well, so a failed path is neither read nor logged again.
  if (auto it = m_pictures.find(path); it != m_pictures.end()) return it->second.get();
  std::unique_ptr<Picture> pic;
  const std::filesystem::path rel = std::filesystem::path(std::string(path)).lexically_normal();
  // Works on the normalized path: "a/../b.png" becomes "b.png" and passes, while "a/../../b.png"
  // becomes "../b.png" and is refused.
  const bool inside = !rel.empty() && rel.is_relative() && *rel.begin() != "..";
  if (!inside) {
    logWarning("UI: picture '{}' is not a path inside the content folder; not read", path);
  } else {
    Image img = Image::loadFile((Content::defaultRoot() / rel).string());  // logs its own failure
    if (!img.empty()) {
      pic = std::make_unique<Picture>();
      pic->texture.width = img.width;
      pic->texture.height = img.height;
      pic->texture.pixels = std::move(img.pixels);
      // The sprite keeps its default uv range of 0 to 1, which is the whole image.
      pic->sprite.name = std::string(path);
      pic->sprite.size = Vec2(static_cast<float>(img.width), static_cast<float>(img.height));
    }
  }
  // The key is the text as given, so two spellings of one file are loaded separately. The picture
  // is held by pointer and keeps its address as the map grows.
  return m_pictures.emplace(std::string(path), std::move(pic)).first->second.get();
}

}  // namespace kb
