#pragma once
// AudioListener: where the world is heard from (normally on the camera).

#include "platform/core/Behaviour.h"

namespace kb {

/// Hears from its object's world position and rotation (+z ahead, +x right). The most recently enabled
/// listener is the one in use; with two enabled, one warning is logged. With none, the last listener
/// placement stays.
class AudioListener : public Behaviour {
  KB_COMPONENT(AudioListener, Behaviour)

 public:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace kb
