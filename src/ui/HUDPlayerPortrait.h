#pragma once
// HUDPlayerPortrait: shows the chosen fighter's portrait (first frame); with no portrait chosen the
// authored picture stays.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiImage;
}

class HUDPlayerPortrait : public kb::Behaviour {
  KB_COMPONENT(HUDPlayerPortrait, kb::Behaviour)
 public:
  kb::Ref<kb::UiImage> playerPortrait;
  void onFirstFrame() override;
};
