#pragma once
// PortraitCamera: frames the scene's fighter for its shop pictures. Every late frame step the camera
// it sits on is placed at `offset` from one of the fighter's parts (found by name anywhere under the
// fighter), looking at that part raised by `lookOffset`; so a tall and a small fighter are framed alike.
// Without a fighter or that part the camera stays where the scene put it (one log line).

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class PortraitCamera : public kb::Behaviour {
  KB_COMPONENT(PortraitCamera, kb::Behaviour)
 public:
  /// Name of the fighter's part to frame ("Head", "Hips").
  std::string part = "Head";
  /// Camera position relative to the part, in world axes (metres).
  kb::Vec3 offset{-1.8f, 0.2f, 1.4f};
  /// Looked-at point relative to the part.
  kb::Vec3 lookOffset{0.0f};

  void onLateFrame() override;

 private:
  bool m_reported = false;
};
