#pragma once
// Player_DollEx_Equip: a character's look on its first frame: a head piece and a back piece cloned onto
// their attachment points and a body colour, each authored by index or drawn at random (-1). A drawn
// index stays in its field, so the character keeps its look for its lifetime.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {
class MeshRenderer;
class Random;
}  // namespace kb

class Player_DollEx_Equip : public kb::Behaviour {
  KB_COMPONENT(Player_DollEx_Equip, kb::Behaviour)
 public:
  kb::Ref<kb::SceneObject> trsCrown;  ///< authored; not used
  kb::Ref<kb::SceneObject> trsCap_Pos;
  int Cap_Chosen = -1;
  std::vector<kb::Ref<kb::SceneObject>> objCaps;
  kb::Ref<kb::SceneObject> trsBack_Pos;
  int Back_Chosen = -1;
  std::vector<kb::Ref<kb::SceneObject>> objBacks;
  /// The body part whose colour (its material) is set.
  kb::Ref<kb::MeshRenderer> bodyRender;
  int Color_Chosen = -1;
  std::vector<kb::Color> bodyMaterial;
  int index_bodyMaterial = 0;

  void onFirstFrame() override { Apply_Character(); }
  void Apply_Character();
  /// Draws a new body colour (bindable to a button).
  void RandomColor_Character();

  /// The piece `pieces[chosen]` (drawn when -1) cloned onto `point`; nullptr (logged) when out of range.
  static kb::SceneObject* attachPiece(kb::Behaviour& owner, int& chosen,
                                      const std::vector<kb::Ref<kb::SceneObject>>& pieces,
                                      const kb::Ref<kb::SceneObject>& point, const char* what);
  /// Sets `render`'s colour to `colors[chosen]` (drawn when -1, from `random` or else the world's stream);
  /// false (logged) when out of range.
  static bool applyColor(kb::Behaviour& owner, int& chosen, const std::vector<kb::Color>& colors,
                         kb::MeshRenderer* render, kb::Random* random = nullptr);
};
