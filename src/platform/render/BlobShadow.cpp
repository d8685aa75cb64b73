/*
 * Works out a blob shadow's size and darkness from the object's height over a fixed ground level.
 * The component joins the render system while enabled, and current() derives both values afresh
 * from the transform on each call.
 */
#include "platform/render/BlobShadow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(BlobShadow, "BlobShadow")

void BlobShadow::describe(TypeBuilder<BlobShadow>& t) {
  t.field("radius", &BlobShadow::radius)
      .field("strength", &BlobShadow::strength)
      .field("groundHeight", &BlobShadow::groundHeight)
      .field("fadeHeight", &BlobShadow::fadeHeight);
}

void BlobShadow::current(float& outRadius, float& outStrength) const {
  float height = std::max(0.0f, transform().position().y - groundHeight);
  // With fadeHeight 3, a height of 1.5 gives k = 0.5: radius times 0.8, strength halved. A
  // fadeHeight of 0 or less turns fading off.
  float k = fadeHeight > 0 ? std::clamp(1.0f - height / fadeHeight, 0.0f, 1.0f) : 1.0f;
  const float scale = std::abs(transform().lossyScale().x);
  outRadius = std::max(0.0f, radius) * scale * (0.6f + 0.4f * k);
  outStrength = std::clamp(strength, 0.0f, 1.0f) * k;
}

void BlobShadow::onEnable() { world().requireSystem<RenderSystem>().add(*this); }

void BlobShadow::onDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace kb
