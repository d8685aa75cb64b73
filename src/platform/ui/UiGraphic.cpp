/*
 * Collects quads for the frame's draw list. canvasQuad converts canvas units to window pixels and
 * hands over to screenQuad, which drops what cannot show and tags the rest with the current clip
 * and source.
 */
#include "platform/ui/UiGraphic.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(UiGraphic, "UiGraphic")

void UiGraphic::describe(TypeBuilder<UiGraphic>& t) {
  t.field("color", &UiGraphic::color);
  t.field("raycastTarget", &UiGraphic::raycastTarget);
}

void UiGraphic::onEnable() { world().requireSystem<UiSystem>(); }

int UiDrawContext::textureIndex(const UiTexture& texture) {
  for (std::size_t i = 0; i < list.textures.size(); ++i)
    if (list.textures[i] == &texture) return static_cast<int>(i);
  list.textures.push_back(&texture);
  return static_cast<int>(list.textures.size() - 1);
}

void UiDrawContext::canvasQuad(const UiBox& box, Vec2 uvMin, Vec2 uvMax, Color c, int texture) {
  // The y flip swaps top and bottom: at scale 2 and height 1080, y 100..150 becomes 780..880.
  const UiBox screen{{box.min.x * scale, screenHeight - box.max.y * scale},
                     {box.max.x * scale, screenHeight - box.min.y * scale}};
  screenQuad(screen, uvMin, uvMax, c, texture);
}

void UiDrawContext::screenQuad(const UiBox& box, Vec2 uvMin, Vec2 uvMax, Color c, int texture) {
  if (box.empty() || c.a <= 0.0f) return;
  // A quad partly inside the clip is kept whole; the clip index stored with it does the cutting.
  if (clip >= 0 && box.intersect(list.clips[static_cast<std::size_t>(clip)]).empty()) return;
  list.quads.push_back({box, uvMin, uvMax, c, texture, clip, source});
}

}  // namespace kb
