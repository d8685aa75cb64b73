#pragma once
// PickupPlayers: the scene objects tagged "Player", looked up once per frame for every pickup. Pickups
// read it at each check, so a fighter created later (a revive replaces the fighter) is seen at once.

#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WorldSystem.h"

class PickupPlayers : public kb::WorldSystem {
 public:
  explicit PickupPlayers(kb::World& world) : m_world(world) {}

  /// The active objects tagged "Player" this frame, in scene order.
  static const std::vector<kb::Ref<kb::SceneObject>>& current(kb::World& world);

 private:
  kb::World& m_world;
  std::int64_t m_frame = -1;
  std::vector<kb::Ref<kb::SceneObject>> m_players;
};
