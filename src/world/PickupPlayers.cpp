/*
 * Keeps one player list per world, searched by the first caller in a frame and shared by later
 * callers.
 */
#include "world/PickupPlayers.h"

#include "platform/core/World.h"

const std::vector<kb::Ref<kb::SceneObject>>& PickupPlayers::current(kb::World& world) {
  PickupPlayers& self = world.requireSystem<PickupPlayers>();
  const std::int64_t frame = world.clock().frameCount();
  // An object tagged after the frame's first call is picked up in the next frame.
  if (self.m_frame != frame) {
    self.m_frame = frame;
    self.m_players.clear();
    for (kb::SceneObject* o : self.m_world.findAllWithTag("Player")) self.m_players.emplace_back(o);
  }
  return self.m_players;
}
