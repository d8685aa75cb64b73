#pragma once
// Material: how a surface is coloured and lit.

#include "platform/core/Math.h"
#include "platform/render/RenderHandles.h"

namespace kb {

/// Surface look. Colours are display colours (what the eye sees under a white light of intensity 1).
struct Material {
  Color color{1, 1, 1, 1};     ///< base colour; alpha below 1 draws it blended, after the opaque pass
  Color emissive{0, 0, 0, 1};  ///< added after lighting (signs, flashes); alpha unused
  TextureHandle texture;       ///< multiplies the colour; absent = white
  bool lit = true;             ///< false: colour + emissive as is (fog still applies)

  bool transparent() const { return color.a < 0.999f; }
  bool operator==(const Material&) const = default;
};

}  // namespace kb
