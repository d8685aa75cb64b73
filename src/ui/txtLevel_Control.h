#pragma once
// txtLevel_Control: the level caption shown at the level start ("LEVEL : 3"); it removes its own
// object 2.5 s later. The game manager clones it from the template "txtLevel_Canvas".

#include "platform/core/Behaviour.h"

class txtLevel_Control : public kb::Behaviour {
  KB_COMPONENT(txtLevel_Control, kb::Behaviour)
 public:
  static constexpr float kLifetime = 2.5f;
  void onFirstFrame() override;
};
