#pragma once
// FighterBot: a simple player for tests and demos. Each frame it looks at the fighter and the enemies
// and raises the same input events a player would (the InputManager's movement and combat events and
// the defend flag): it walks to the nearest enemy, lines up in depth, faces it, punches and kicks in
// combos, blocks when an enemy winds up an attack nearby, hits enemies lying on the ground or lifts them
// and throws them at the others. Between blows it uses the floor items it passes (BotPickups).
// While it plays it switches off the scene's InputManager, whose keyboard pass would otherwise raise an
// idle movement event every frame. It is a tool, not part of the game's rules.

#include <cstdint>
#include <string>
#include <vector>

#include "bot/BotPickups.h"
#include "platform/core/Ref.h"

namespace kb {
class SceneObject;
class World;
}  // namespace kb

class FighterBot {
 public:
  /// One decision; call once per frame (the events reach the fighter's next frame step).
  void tick(kb::World& world);
  /// Installs the bot into the runner (the executable's --bot flag): it plays, ends the run a few
  /// seconds after the fight is decided, and prints the outcome.
  static void installInRunner();

  /// "won", "lost" or "undecided", with the counts behind it, for the line the run prints at its end.
  static std::string outcome(kb::World& world);
  /// True once every enemy of the scene is dead, or the fighter is.
  static bool decided(kb::World& world);

  int punchesThrown = 0;
  int liftsTried = 0;
  int throwsMade = 0;
  int blocks = 0;
  BotPickups pickups;

 private:
  /// Throws a carried enemy toward the others, and waits out the lift and the throw; true when it acted.
  bool liftAndThrow(kb::World& world, kb::SceneObject& fighter);

  std::int64_t m_nextPress = 0;
  std::vector<kb::Ref<kb::SceneObject>> m_lifted;  // enemies the bot has tried to lift once
  int m_comboStep = 0;
  bool m_defending = false;
  double m_defendSince = 0;   // game time the current defence began
  double m_guardDownAt = -1;  // game time the guard last came down
  double m_counterUntil = 0;  // game time until which threats are ignored (a counter after a long defence)
  float m_stillX = 0, m_stillZ = 0;  // where the fighter stood when it last moved noticeably
  double m_stillSince = 0;           // game time since which it has not
  double m_sidestepUntil = 0;        // a step aside to get round what holds it
  float m_sidestepZ = 0;
};
