#pragma once
// SimpleBlobShadow: keeps a unit's or item's blob shadow on the ground under the point it follows, and
// grows it with the height above the ground. It drives the shadow disc (BlobShadow) on its own object.

#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace kb {
class BlobShadow;
struct RaycastHit;
}  // namespace kb

class SimpleBlobShadow : public kb::Behaviour {
  KB_COMPONENT(SimpleBlobShadow, kb::Behaviour)
 public:
  /// The point whose shadow is drawn; the shadow's parent when not authored.
  kb::Ref<kb::SceneObject> FollowBone;
  float BlobShadowSize = 1.0f;  ///< scale on the ground
  float DistanceScale = 2.0f;   ///< height per unit of extra scale
  float Yoffset = 0.0f;         ///< lift above the ground
  std::uint32_t GroundLayerMask = 0;
  bool followTerrainRotation = true;
  float rayDist = 10.0f;

  void onFirstFrame() override;
  void onFrame() override;

  void setPosition(const kb::RaycastHit& hit);
  void setScale(float floorDistance);
  void setRotation(kb::Vec3 normal);

 private:
  kb::Ref<kb::BlobShadow> m_disc;
};
