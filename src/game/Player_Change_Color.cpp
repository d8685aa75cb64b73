#include "game/Player_Change_Color.h"

#include "game/Player_DollEx_Equip.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

KB_DEFINE_COMPONENT(Player_Change_Color, "Player_Change_Color")
void Player_Change_Color::describe(kb::TypeBuilder<Player_Change_Color>& t) {
  t.field("bodyRender", &Player_Change_Color::bodyRender)
      .field("Color_Chosen", &Player_Change_Color::Color_Chosen)
      .field("bodyMaterial", &Player_Change_Color::bodyMaterial);
}

void Player_Change_Color::onFirstFrame() {
  // A look only: drawn from the looks stream, so it leaves the fight's draws as they were.
  Player_DollEx_Equip::applyColor(*this, Color_Chosen, bodyMaterial, bodyRender.get(),
                                  &world().looksRandom());
}
