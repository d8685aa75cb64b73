/*
 * Clones a head piece and a back piece onto a character and colours its body, each picked by an
 * index where -1 asks for a draw. The static helpers take that index by reference and write the
 * draw back, so a later call with the same field repeats the pick. The owner is a parameter, which
 * lets other behaviours use them on their own fields. A step that fails is logged and the
 * remaining ones still run.
 */
#include "game/Player_DollEx_Equip.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

KB_DEFINE_COMPONENT(Player_DollEx_Equip, "Player_DollEx_Equip")
void Player_DollEx_Equip::describe(kb::TypeBuilder<Player_DollEx_Equip>& t) {
  t.field("trsCrown", &Player_DollEx_Equip::trsCrown)
      .field("trsCap_Pos", &Player_DollEx_Equip::trsCap_Pos)
      .field("Cap_Chosen", &Player_DollEx_Equip::Cap_Chosen)
      .field("objCaps", &Player_DollEx_Equip::objCaps)
      .field("trsBack_Pos", &Player_DollEx_Equip::trsBack_Pos)
      .field("Back_Chosen", &Player_DollEx_Equip::Back_Chosen)
      .field("objBacks", &Player_DollEx_Equip::objBacks)
      .field("bodyRender", &Player_DollEx_Equip::bodyRender)
      .field("Color_Chosen", &Player_DollEx_Equip::Color_Chosen)
      .field("bodyMaterial", &Player_DollEx_Equip::bodyMaterial)
      .field("index_bodyMaterial", &Player_DollEx_Equip::index_bodyMaterial);
  t.op("Apply_Character", &Player_DollEx_Equip::Apply_Character)
      .op("RandomColor_Character", &Player_DollEx_Equip::RandomColor_Character);
}

kb::SceneObject* Player_DollEx_Equip::attachPiece(kb::Behaviour& owner, int& chosen,
                                                  const std::vector<kb::Ref<kb::SceneObject>>& pieces,
                                                  const kb::Ref<kb::SceneObject>& point, const char* what) {
  const int n = static_cast<int>(pieces.size());
  // The draw comes before the point is checked, so a missing point still uses up a draw. Other
  // negative values are not drawn and fail the range test below.
  if (chosen == -1) chosen = owner.world().random().range(0, n);
  kb::SceneObject* at = point.get();
  kb::SceneObject* piece =
      chosen >= 0 && chosen < n ? pieces[static_cast<std::size_t>(chosen)].get() : nullptr;
  if (!piece || !at) {
    kb::logError("{}: {} {} of {} cannot be attached on '{}'", owner.type().name(), what, chosen, n,
                 owner.object().path());
    return nullptr;
  }
  kb::SceneObject* copy =
      owner.world().clone(*piece, at->transform().position(), kb::identityQuat(), &at->transform());
  if (copy) {
    // Set after cloning, so the piece sits exactly on its point whatever offset, scale or turn the
    // clone came with.
    copy->transform().setLocalPosition(kb::Vec3(0.0f));
    copy->transform().setLocalScale(kb::Vec3(1.0f));
    copy->transform().setLocalRotation(kb::identityQuat());
  }
  return copy;
}

bool Player_DollEx_Equip::applyColor(kb::Behaviour& owner, int& chosen, const std::vector<kb::Color>& colors,
                                     kb::MeshRenderer* render, kb::Random* random) {
  const int n = static_cast<int>(colors.size());
  // A caller that passes its own stream leaves the world's draws untouched.
  if (chosen == -1) chosen = (random ? *random : owner.world().random()).range(0, n);
  if (chosen < 0 || chosen >= n || !render) {
    kb::logError("{}: body colour {} of {} cannot be set on '{}'", owner.type().name(), chosen, n,
                 owner.object().path());
    return false;
  }
  render->color = colors[static_cast<std::size_t>(chosen)];
  return true;
}

// Meant to run once per character: the copies are not kept, so another call attaches further
// pieces.
void Player_DollEx_Equip::Apply_Character() {
  attachPiece(*this, Cap_Chosen, objCaps, trsCap_Pos, "head piece");
  attachPiece(*this, Back_Chosen, objBacks, trsBack_Pos, "back piece");
  applyColor(*this, Color_Chosen, bodyMaterial, bodyRender.get());
}

void Player_DollEx_Equip::RandomColor_Character() {
  // Back to -1 to force a fresh draw, which may repeat the current colour. Color_Chosen keeps its
  // own index.
  index_bodyMaterial = -1;
  applyColor(*this, index_bodyMaterial, bodyMaterial, bodyRender.get());
}
