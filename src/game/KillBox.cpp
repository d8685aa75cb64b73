#include "game/KillBox.h"

#include "game/GameManager.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "player/IScreenManager.h"
#include "player/PlayerCombat.h"

KB_DEFINE_COMPONENT(KillBox, "KillBox")
void KillBox::describe(kb::TypeBuilder<KillBox>& t) {
  t.field("RestartOnPlayerKill", &KillBox::RestartOnPlayerKill)
      .field("RestartOnEnemyKill", &KillBox::RestartOnEnemyKill);
}

void KillBox::onTriggerEnter(kb::Collider& other) {
  kb::SceneObject& victim = other.object();
  GameManager* gm = GameManager::instance.get();
  if (gm && &gm->world() != &world()) gm = nullptr;
  // A won level goes on to the next one; a fall in its last seconds does not replay it.
  const bool won = gm && gm->levelCompleting();
  // Once the fighter is dead its death decides the end (the revive offer, then the game-over sequence):
  // its body, or anything else, falling in meanwhile must not start the level again under the offer.
  const auto* combat = victim.getComponent<PlayerCombat>();
  const bool fighterDown = (gm && gm->isGameover) || (combat && combat->isDead);
  // A revived fighter is untagged for its first seconds; a fall then still ends the level.
  const bool fighter = victim.compareTag("Player") || combat != nullptr;
  const bool restart =
      !won && !fighterDown &&
      ((RestartOnPlayerKill && fighter) || (RestartOnEnemyKill && victim.compareTag("Enemy")));
  // One reload however many fall in before the scene changes.
  if (restart && !m_reloading) {
    m_reloading = true;
    startRoutine(ReloadLevel());
  }
  if (kb::Trace& trace = world().trace(); trace.enabled())
    trace.event("killBox", {{"unit", trace.label(&victim)}});
  world().destroy(victim);
}

kb::Routine KillBox::ReloadLevel() {
  // The screen goes black over the wait; the screen manager kept across the load fades the new scene in.
  // Without a screen manager there is nothing to fade and the level reloads at once.
  if (auto* screens = dynamic_cast<IScreenManager*>(GameManager::findScreenManager(world()))) {
    screens->FadeScreen(true, 0.7f, 0.0f);
    co_await kb::seconds(0.7f);
  }
  kb::loadScene(world(), world().sceneName());
}
