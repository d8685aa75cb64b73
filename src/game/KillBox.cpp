#include "game/KillBox.h"

#include "game/GameManager.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

KB_DEFINE_COMPONENT(KillBox, "KillBox")
void KillBox::describe(kb::TypeBuilder<KillBox>& t) {
  t.field("RestartOnPlayerKill", &KillBox::RestartOnPlayerKill)
      .field("RestartOnEnemyKill", &KillBox::RestartOnEnemyKill);
}

void KillBox::onTriggerEnter(kb::Collider& other) {
  kb::SceneObject& victim = other.object();
  const bool restart = (RestartOnPlayerKill && victim.compareTag("Player")) ||
                       (RestartOnEnemyKill && victim.compareTag("Enemy"));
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
  // The screens' fader joins here; its 0.7 s are waited only when there is a screen manager to fade.
  if (GameManager::findScreenManager(world())) co_await kb::seconds(0.7f);
  kb::loadScene(world(), world().sceneName());
}
