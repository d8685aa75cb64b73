#pragma once
// Player_Change_Color: a character's body colour on its first frame, authored by index or drawn (-1).

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class MeshRenderer;
}

class Player_Change_Color : public kb::Behaviour {
  KB_COMPONENT(Player_Change_Color, kb::Behaviour)
 public:
  kb::Ref<kb::MeshRenderer> bodyRender;
  int Color_Chosen = -1;
  std::vector<kb::Color> bodyMaterial;

  void onFirstFrame() override;
};
