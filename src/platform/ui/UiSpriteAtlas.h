#pragma once
// The UI's built-in look, drawn in code into one atlas: rounded panels and buttons (9-slice), circles
// for the stick, and icons. Everything is white or grey so images tint it.
//
// Sprite names: White, Panel, Rounded, RoundedOutline, Button, Circle, StickBase, StickKnob, and the
// icons IconFist, IconFoot, IconJump, IconShield, IconHand, IconPause, IconDiamond, IconLock, IconPlay.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiTexture.h"

namespace kb {

/// One sprite of the atlas. Borders are the unstretched edges of a 9-slice sprite, in pixels.
struct UiSprite {
  std::string name;
  Vec2 uvMin{0.0f};
  Vec2 uvMax{1.0f};
  Vec2 size{0.0f};  ///< pixels
  float borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
  bool sliced() const { return borderLeft > 0 || borderRight > 0 || borderTop > 0 || borderBottom > 0; }
};

class UiSpriteAtlas {
 public:
  /// Draws every built-in sprite (a few milliseconds).
  UiSpriteAtlas();

  /// The sprite named `name`; nullptr when there is none.
  const UiSprite* find(std::string_view name) const;
  /// The plain white sprite (for images without a sprite).
  const UiSprite& white() const { return m_sprites.front(); }
  const UiTexture& texture() const { return m_texture; }
  const std::vector<UiSprite>& sprites() const { return m_sprites; }

 private:
  UiTexture m_texture;
  std::vector<UiSprite> m_sprites;
};

}  // namespace kb
