#pragma once
// EnemyWave: one wave of a level, a plain record owned by the wave system. Its list holds the wave's
// enemies and placeholders; entries that were destroyed read as absent and no longer count.

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"

namespace kb {
class BoxCollider;
class SceneObject;
}  // namespace kb

struct EnemyWave {
  KB_RECORD(EnemyWave)
  /// Display name; the gathering appends a blank and the wave's number.
  std::string WaveName = "Wave";
  /// The area the camera keeps to while the wave runs; the gate to the next wave once it is cleared.
  kb::Ref<kb::BoxCollider> AreaCollider;
  /// The wave's enemies and placeholders still in play.
  std::vector<kb::Ref<kb::SceneObject>> EnemyList;

  /// True when none of the listed entries still exists, however they were removed (a death, a kill
  /// box, a destroy of any kind): a wave can never wait on an enemy that is gone.
  bool waveComplete() const;
  /// Removes `g` from the list when present, and every entry that no longer exists.
  void RemoveEnemyFromWave(kb::SceneObject* g);
};
