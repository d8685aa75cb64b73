#pragma once
// Player_Change_Mess: a character's body shape drawn at random on its first frame (no authored choice).

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/render/Mesh.h"

namespace kb {
class MeshRenderer;
}

class Player_Change_Mess : public kb::Behaviour {
  KB_COMPONENT(Player_Change_Mess, kb::Behaviour)
 public:
  kb::Ref<kb::MeshRenderer> myMesh;
  std::vector<kb::MeshKind> Mesh_Change;
  /// The shape drawn.
  int index = 0;

  void onFirstFrame() override;
};
