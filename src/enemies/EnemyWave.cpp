/*
 * Judges a wave by whether its entries still exist, so an empty list counts as complete, and
 * prunes that list on removal.
 */
#include "enemies/EnemyWave.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/physics/BoxCollider.h"

KB_DEFINE_RECORD(EnemyWave, "EnemyWave")
void EnemyWave::describe(kb::TypeBuilder<EnemyWave>& t) {
  t.field("WaveName", &EnemyWave::WaveName)
      .field("AreaCollider", &EnemyWave::AreaCollider)
      .field("EnemyList", &EnemyWave::EnemyList);
}

bool EnemyWave::waveComplete() const {
  return std::none_of(EnemyList.begin(), EnemyList.end(),
                      [](const kb::Ref<kb::SceneObject>& e) { return e.alive(); });
}

void EnemyWave::RemoveEnemyFromWave(kb::SceneObject* g) {
  // A null g matches no living entry, so the call then only prunes the dead ones.
  std::erase_if(EnemyList, [g](const kb::Ref<kb::SceneObject>& e) { return !e.alive() || e.get() == g; });
}
