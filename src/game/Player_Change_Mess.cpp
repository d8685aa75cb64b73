#include "game/Player_Change_Mess.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

KB_DEFINE_COMPONENT(Player_Change_Mess, "Player_Change_Mess")
void Player_Change_Mess::describe(kb::TypeBuilder<Player_Change_Mess>& t) {
  t.field("myMesh", &Player_Change_Mess::myMesh)
      .field("Mesh_Change", &Player_Change_Mess::Mesh_Change)
      .field("index", &Player_Change_Mess::index);
}

void Player_Change_Mess::onFirstFrame() {
  const int n = static_cast<int>(Mesh_Change.size());
  // A look only: drawn from the looks stream, so it leaves the fight's draws as they were.
  index = world().looksRandom().range(0, n);
  if (n == 0 || !myMesh) {
    kb::logError("Player_Change_Mess: no shape to draw from ({} shapes) for '{}'", n, object().path());
    return;
  }
  myMesh->mesh = Mesh_Change[static_cast<std::size_t>(index)];
}
