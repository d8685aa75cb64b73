#pragma once
// UiGraphic: the base of what a UI object draws (images, texts). Graphics are what pointers hit.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace kb {

class UiFontLibrary;
class UiRect;
class UiSpriteAtlas;

/// What a graphic draws into: the frame's draw list and the UI's sprites and fonts.
class UiDrawContext {
 public:
  UiDrawContext(UiDrawList& list, UiSpriteAtlas& sprites, UiFontLibrary& fonts)
      : list(list), sprites(sprites), fonts(fonts) {}

  UiDrawList& list;
  UiSpriteAtlas& sprites;
  UiFontLibrary& fonts;
  int clip = -1;              ///< current clip index in the list
  float scale = 1.0f;         ///< window pixels per canvas unit
  float screenHeight = 0.0f;  ///< window pixels
  const UiGraphic* source = nullptr;

  /// The list's index for `texture` (added on first use).
  int textureIndex(const UiTexture& texture);
  /// A quad given in canvas units (y up); uvMin is the top-left corner of the image.
  void canvasQuad(const UiBox& box, Vec2 uvMin, Vec2 uvMax, Color color, int texture);
  /// A quad given in window pixels (y down).
  void screenQuad(const UiBox& box, Vec2 uvMin, Vec2 uvMax, Color color, int texture);
};

class UiGraphic : public Behaviour {
  KB_COMPONENT(UiGraphic, Behaviour)

 public:
  /// Base colour (with alpha) multiplied into the sprite or glyphs.
  Color color{1, 1, 1, 1};
  /// Whether pointers hit it (and so stop at it). Disabled graphics are never hit.
  bool raycastTarget = true;

  /// Multiplied into `color` when drawing; widgets (button states) set it. Not authored.
  Color tint{1, 1, 1, 1};
  Color drawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

  /// Adds this graphic's quads for `rect` (the object's rectangle, canvas units). Render phase.
  virtual void draw(UiDrawContext& ctx, const UiBox& rect) {}

  void onEnable() override;
};

}  // namespace kb
