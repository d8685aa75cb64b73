#pragma once
// PlayerSpawnPoint: puts the chosen fighter into the level at its own position on creation. The choice
// is GlobalPlayerData's (the character selection); a level started directly uses the authored default.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class PlayerSpawnPoint : public kb::Behaviour {
  KB_COMPONENT(PlayerSpawnPoint, kb::Behaviour)
 public:
  /// Authored: the fighter's template when none was chosen.
  kb::Ref<kb::SceneObject> defaultPlayerPrefab;

  void onCreate() override;
  /// Keeps a "Player" of the same name, or replaces any other with a clone of `playerPrefab`, and
  /// moves it to the spawn point. Returns the fighter placed (nullptr without a template).
  kb::SceneObject* loadPlayer(kb::SceneObject* playerPrefab);

 private:
  /// GlobalPlayerData's name and HUD portrait from the catalogue entry of the fighter placed.
  void nameForTheHud(const kb::SceneObject& player);
};
