#pragma once
// The UI's output for one frame: textured, tinted quads in window pixels, in draw order. A 2D pass
// (UiGlPass, or any renderer) draws them over the 3D view with alpha blending.

#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiTexture.h"

namespace kb {

class UiGraphic;

/// An axis-aligned box. In canvas units (y up) for rectangles, in window pixels (y down) in draw lists.
struct UiBox {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool empty() const { return !(max.x > min.x && max.y > min.y); }
  UiBox intersect(const UiBox& o) const {
    return {glm::max(min, o.min), glm::max(glm::max(min, o.min), glm::min(max, o.max))};
  }
  bool operator==(const UiBox&) const = default;
};

/// One quad. `texture` indexes UiDrawList::textures; uvs are 0..1 with v down (row 0 at v = 0).
struct UiQuad {
  UiBox box;  ///< window pixels, y down
  Vec2 uvMin{0.0f};
  Vec2 uvMax{1.0f};
  Color color{1, 1, 1, 1};
  int texture = 0;
  /// Index into UiDrawList::clips; -1 draws unclipped.
  int clip = -1;
  /// The element that made it (valid until the next frame; for tests and tools).
  const UiGraphic* source = nullptr;
};

struct UiDrawList {
  /// Window size in pixels the quads were laid out for.
  Vec2 screenSize{0.0f};
  std::vector<UiQuad> quads;
  /// Clip boxes in window pixels.
  std::vector<UiBox> clips;
  /// Textures the quads refer to; owned by the UiSystem (valid while it lives).
  std::vector<const UiTexture*> textures;

  void clear() {
    quads.clear();
    clips.clear();
    textures.clear();
  }
};

}  // namespace kb
