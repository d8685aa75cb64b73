#pragma once
// UiImage: a sprite of the UI atlas, or a plain colour, stretched, 9-sliced or partly filled over the
// object's rectangle.

#include <string>

#include "platform/ui/UiGraphic.h"

namespace kb {

enum class UiImageType { Simple, Sliced, Filled };
/// Where a filled image starts filling from.
enum class UiFillOrigin { Left, Right, Bottom, Top };

class UiImage : public UiGraphic {
  KB_COMPONENT(UiImage, UiGraphic)

 public:
  /// A sprite name of the UI atlas (see UiSpriteAtlas.h); empty draws a plain colour. An unknown name
  /// draws a plain colour with one log line.
  std::string sprite;
  UiImageType imageType = UiImageType::Simple;
  /// Sliced: canvas units per sprite pixel of the unstretched borders.
  float sliceScale = 1.0f;
  /// Filled: the part shown, 0..1.
  float fillAmount = 1.0f;
  UiFillOrigin fillOrigin = UiFillOrigin::Left;
  /// Simple: keeps the sprite's aspect, centred in the rectangle.
  bool preserveAspect = false;

  void draw(UiDrawContext& ctx, const UiBox& rect) override;

 private:
  bool m_warned = false;
};

}  // namespace kb
