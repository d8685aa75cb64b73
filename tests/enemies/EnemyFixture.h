#pragma once
// Fixture of the enemy tests: a headless world with a ground slab, a stand-in fighter and hand-built
// enemies (no graphics unless asked), with the enemies' static state reset around each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "enemies/EnemyServices.h"
#include "testing/HeadlessWorld.h"

namespace kb {
class Animator;
}

/// Resets everything static the enemies keep (the manager's roll, the death event, service caches).
void resetEnemyStatics();

class EnemyFixture : public kb::test::HeadlessWorld {
 protected:
  EnemyFixture();
  ~EnemyFixture() override;

  /// A 60 x 1 x 20 slab on "Environment" whose top is at y = 0.
  kb::SceneObject& ground();
  /// A stand-in fighter tagged "Player" on layer "Player": capsule, body, health, UnitState (PUNCH, so
  /// that hits count as ordinary hits).
  kb::SceneObject& fighter(kb::Vec3 at = kb::Vec3(0.0f));
  /// An enemy with a capsule (radius 0.3, height 1.8), a body, health 20 and EnemyAI with its AI on and
  /// random values off. `withGfx` adds a graphics child with the enemy controller and the bridge.
  EnemyAI& enemy(kb::Vec3 at, bool withGfx = false, const std::string& name = "Enemy");
  kb::Animator* animatorOf(EnemyAI& e);
  /// An attack record from `inflictor`.
  DamageObject blow(kb::SceneObject* inflictor, int damage = 1);

  std::uint32_t envMask();
  UnitState* fighterState = nullptr;
  kb::SceneObject* hero = nullptr;
  std::vector<std::string> sounds;
};
