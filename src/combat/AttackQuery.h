#pragma once
// The query every melee hit check runs: the objects whose colliders overlap an attack box.

#include <cstdint>
#include <vector>

#include "combat/DamageObject.h"
#include "platform/core/Ref.h"

/// Fills `out` with the object of every collider overlapping `box` on `mask`, in the query's order
/// (one entry per collider). Copied out of the query buffer, because a receiver's Hit may run queries
/// of its own; entries destroyed meanwhile read as absent.
void queryAttackBox(const AttackBox& box, std::uint32_t mask, std::vector<kb::Ref<kb::SceneObject>>& out);
