#pragma once
// Revive_Pos_Control: lets the pointer drag an object of the revive screen about in the world. A press
// on the object's collider grabs it; while the pointer is held the object follows it in the plane of
// its own depth (z), keeping the offset at which it was grabbed.

#include <optional>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class Revive_Pos_Control : public kb::Behaviour {
  KB_COMPONENT(Revive_Pos_Control, kb::Behaviour)
 public:
  /// The last pointer point in the world, at the object's z.
  kb::Vec3 mousePos{0.0f, 0.0f, 0.0f};
  /// Object position minus mousePos at the press.
  kb::Vec3 offset{0.0f, 0.0f, 0.0f};

  void onFrame() override;
  bool dragging() const { return m_dragging; }

  /// The world point under a window pixel at the object's z; nullopt without a main camera or when the
  /// view runs parallel to that plane.
  std::optional<kb::Vec3> pointerToWorld(kb::Vec2 pixel);

 private:
  bool pressedOnMe(kb::Vec2 pixel);
  bool m_dragging = false;
  bool m_wasHeld = false;
};
