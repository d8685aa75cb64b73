#pragma once
// SandboxFollowCamera: a plain side-view follow for the Sandbox scene. It keeps its object at a fixed
// height and depth, looking slightly down along -z, and follows the fighter (the object tagged
// "Player") along x within [minX, maxX].

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class SceneObject;
}

class SandboxFollowCamera : public kb::Behaviour {
  KB_COMPONENT(SandboxFollowCamera, kb::Behaviour)
 public:
  float height = 3.2f;  ///< world y of the camera
  float depth = 8.5f;   ///< world z of the camera
  float pitch = 12.0f;  ///< degrees looking down
  float minX = -10.0f;  ///< bounds of the camera's x
  float maxX = 10.0f;
  float followRate = 6.0f;  ///< 1/s; 0 snaps

  void onFirstFrame() override;
  void onLateFrame() override;

 private:
  void place(bool snap);
  kb::Ref<kb::SceneObject> m_target;
};
