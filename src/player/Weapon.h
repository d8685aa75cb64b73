#pragma once
// Weapon: a weapon record, authored inside the floor item that offers it and carried by the fighter
// once picked up. It wears out by uses or by hits and leaves an end-state object where it breaks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "combat/DamageObject.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"  // DamageObject.h needs it complete

/// How a weapon wears out.
enum class DEGENERATETYPE : std::int32_t {
  DEGENERATEONUSE = 0,  ///< every use consumes one of its uses
  DEGENERATEONHIT = 1,  ///< only a use that hits something consumes one
};

namespace kb {
template <class E>
struct EnumTable;
template <>
struct EnumTable<DEGENERATETYPE> {
  static const std::vector<std::pair<const char*, int>>& entries();
};
}  // namespace kb

class Weapon {
 public:
  KB_RECORD(Weapon)

  static constexpr int kMaxUses = 1000;

  std::string weaponName;  ///< display name; not read by the game
  /// The model held in the hand: a template while lying on the floor, the hand copy once equipped.
  kb::Ref<kb::SceneObject> playerHandPrefab;
  /// Spawned where the weapon breaks; optional.
  kb::Ref<kb::SceneObject> WeaponEndState;
  int timesToUse = 1;  ///< uses (or hits) left, kept within 0..kMaxUses
  DEGENERATETYPE degenerateType = DEGENERATETYPE::DEGENERATEONUSE;
  /// The weapon's move; its projectiles carry it too.
  DamageObject damageObject;
  std::string useSound;    ///< played at each use; empty for none
  std::string breakSound;  ///< the sound of breaking

  /// One use: timesToUse − 1, never below 0.
  void useWeapon();
  /// A use that struck something: wears a hit-worn weapon; when one use is left, the next blow that
  /// lands sounds like breaking.
  void onHitSomething();
  /// Spawns WeaponEndState (when authored) where the hand copy is (without one: at the wielder).
  void BreakWeapon();
};
