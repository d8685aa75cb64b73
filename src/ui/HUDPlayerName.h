#pragma once
// HUDPlayerName: writes the chosen fighter's name into the text on its own object (first frame); with
// no fighter chosen the authored text stays.

#include "platform/core/Behaviour.h"

class HUDPlayerName : public kb::Behaviour {
  KB_COMPONENT(HUDPlayerName, kb::Behaviour)
 public:
  void onFirstFrame() override;
};
