/*
 * Answers a "Player" collider entering the gate by announcing it, starting a wave if the wave
 * system still exists, and destroying the gate's object.
 */
#include "enemies/AreaColliderTrigger.h"

#include "enemies/EnemyWaveSystem.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

KB_DEFINE_COMPONENT(AreaColliderTrigger, "AreaColliderTrigger")
void AreaColliderTrigger::describe(kb::TypeBuilder<AreaColliderTrigger>& t) {
  t.field("EnemyWaveSystem", &AreaColliderTrigger::EnemyWaveSystem);
}

void AreaColliderTrigger::onTriggerEnter(kb::Collider& other) {
  if (!other.object().compareTag("Player")) return;
  world().trace().publish("gatePassed", object().name());
  // The leading :: names the class, because the plain name means the field here.
  if (::EnemyWaveSystem* ws = EnemyWaveSystem.get()) ws->StartNewWave();
  world().destroy(object());
}
