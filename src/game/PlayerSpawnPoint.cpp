#include "game/PlayerSpawnPoint.h"

#include "game/GlobalPlayerData.h"
#include "game/LevelData.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(PlayerSpawnPoint, "PlayerSpawnPoint")
void PlayerSpawnPoint::describe(kb::TypeBuilder<PlayerSpawnPoint>& t) {
  t.field("defaultPlayerPrefab", &PlayerSpawnPoint::defaultPlayerPrefab);
}

namespace {
// A chosen fighter the data does not hold (a stale choice, a renamed template) is replaced by the
// catalogue's first fighter, so a level never starts with a fighter the shop cannot know.
kb::SceneObject* checkedChoice(kb::World& w, kb::SceneObject* chosen) {
  auto data = kb::Content::of(w).loadData<LevelData>("LevelData");
  if (!data || data->characterByPrefabName(chosen->name())) return chosen;
  kb::SceneObject* first = data->charData.empty() ? nullptr : data->charData.front().Prefab.get();
  kb::logWarning("PlayerSpawnPoint: the chosen fighter '{}' is not in LevelData; placing '{}' instead",
                 chosen->name(), first ? first->name() : std::string("nothing"));
  return first;
}
}  // namespace

void PlayerSpawnPoint::onCreate() {
  kb::SceneObject* fighter = nullptr;
  if (kb::SceneObject* chosen = GlobalPlayerData::Player1Prefab.get())
    fighter = checkedChoice(world(), chosen);
  else
    fighter = defaultPlayerPrefab.get();
  if (!fighter) {
    kb::logWarning("Please assign a default player prefab in the  playerSpawnPoint");
    return;
  }
  loadPlayer(fighter);
}

kb::SceneObject* PlayerSpawnPoint::loadPlayer(kb::SceneObject* playerPrefab) {
  if (!playerPrefab) return nullptr;
  kb::SceneObject* player = world().findWithTag("Player");
  if (player && player->name() != playerPrefab->name()) {
    // Gone at once, so nothing of this frame finds two fighters.
    world().destroyNow(*player);
    player = nullptr;
  }
  if (!player) player = world().clone(*playerPrefab);
  if (player) {
    player->transform().setPosition(transform().position());
    nameForTheHud(*player);
  }
  return player;
}

void PlayerSpawnPoint::nameForTheHud(const kb::SceneObject& player) {
  // The shop names the fighter it sells; a level started without it (the command line, a stale choice
  // replaced by the default) names the one it placed, so the HUD never shows a stand-in name.
  auto data = kb::Content::of(world()).loadData<LevelData>("LevelData");
  const CharacterData* c = data ? data->characterByPrefabName(player.name()) : nullptr;
  if (!c) return;
  GlobalPlayerData::PlayerName = c->displayName();
  if (!c->Icon.empty()) GlobalPlayerData::PlayerHUDPortrait = c->Icon;
}
