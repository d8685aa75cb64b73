#pragma once
// ProjectileSpawnPos: marks where a weapon's projectiles start (under the fighter's weapon bone, e.g.
// at a gun's muzzle). It has no fields and no steps.

#include "platform/core/Behaviour.h"

class ProjectileSpawnPos : public kb::Behaviour {
  KB_COMPONENT(ProjectileSpawnPos, kb::Behaviour)
};
