#pragma once
// The UI's built-in look, drawn in code into one atlas: rounded panels and buttons (9-slice), circles
// for the stick, and icons. Everything is white or grey so images tint it.
//
// Sprite names: White, Panel, Rounded, RoundedOutline, Button, Circle, StickBase, StickKnob, and the
// icons IconFist, IconFoot, IconJump, IconShield, IconHand, IconPause, IconDiamond, IconLock, IconPlay.
//
// Pictures: a PNG file under content/ ("pictures/fighters/Hero.png") is a sprite of its own texture,
// read on first use and kept for the atlas's life.

#include <map>
#include <memory>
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

  /// A picture file's sprite (the whole image) and its texture. `path` is relative to the content
  /// folder and names a .png file; a path that leaves the folder, or a file that cannot be read, gives
  /// nullptr (with one log line, once per path).
  struct Picture {
    UiSprite sprite;
    UiTexture texture;
  };
  const Picture* picture(std::string_view path);
  /// True when `name` is meant as a picture file rather than an atlas sprite (it ends in ".png").
  static bool isPicturePath(std::string_view name);

 private:
  std::map<std::string, std::unique_ptr<Picture>, std::less<>> m_pictures;  // nullptr: could not be read
  UiTexture m_texture;
  std::vector<UiSprite> m_sprites;
};

}  // namespace kb
