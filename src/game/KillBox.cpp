#include "game/KillBox.h"

#include "game/GameManager.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "player/IScreenManager.h"

KB_DEFINE_COMPONENT(KillBox, "KillBox")
void KillBox::describe(kb::TypeBuilder<KillBox>& t) {
  t.field("RestartOnPlayerKill", &KillBox::RestartOnPlayerKill)
      .field("RestartOnEnemyKill", &KillBox::RestartOnEnemyKill);
}

void KillBox::onTriggerEnter(kb::Collider& other) {
  kb::SceneObject& victim = other.object();
  // A won level goes on to the next one; a fall in its last seconds does not replay it.
  GameManager* gm = GameManager::instance.get();
  const bool won = gm && &gm->world() == &world() && gm->levelCompleting();
  const bool restart = !won && ((RestartOnPlayerKill && victim.compareTag("Player")) ||
                                (RestartOnEnemyKill && victim.compareTag("Enemy")));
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
