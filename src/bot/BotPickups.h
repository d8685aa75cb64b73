#pragma once
// BotPickups: the fighter bot's use of floor items. On its way through a level it walks over health
// when it is hurt, takes a weapon lying near its path when its hand is empty, and collects diamonds it
// passes, so that bot runs go through the pick-up paths a player uses.

#include <cstdint>

namespace kb {
class SceneObject;
class World;
}  // namespace kb

class BotPickups {
 public:
  /// Raises this frame's input for an item (a step toward it, or the pick-up press); false when no
  /// item is worth a detour now and the bot fights as usual.
  bool tick(kb::World& world, kb::SceneObject& fighter);

  int weaponsTaken = 0;  ///< weapons the bot's presses took

 private:
  std::int64_t m_nextPress = 0;
  std::int64_t m_ignoreWeaponsUntil = 0;
  int m_pressesWithoutWeapon = 0;
  const void* m_goal = nullptr;  // the item walked at (compared, never followed)
  float m_closest = 0;           // nearest the fighter has come to it
  std::int64_t m_closerAt = 0;   // frame it last came nearer
  std::int64_t m_ignoreItemsUntil = 0;
};
