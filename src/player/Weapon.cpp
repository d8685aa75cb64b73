/*
 * Wears a weapon down and spawns its remains. useWeapon and onHitSomething both lower timesToUse,
 * but neither breaks the weapon: BreakWeapon is a separate call and does not look at the uses
 * left.
 */
#include "player/Weapon.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {
const std::vector<std::pair<const char*, int>>& EnumTable<DEGENERATETYPE>::entries() {
  static const std::vector<std::pair<const char*, int>> e = {{"DEGENERATEONUSE", 0}, {"DEGENERATEONHIT", 1}};
  return e;
}
}  // namespace kb

KB_DEFINE_RECORD(Weapon, "Weapon")

void Weapon::describe(kb::TypeBuilder<Weapon>& t) {
  t.field("weaponName", &Weapon::weaponName)
      .field("playerHandPrefab", &Weapon::playerHandPrefab)
      .field("WeaponEndState", &Weapon::WeaponEndState)
      .field("timesToUse", &Weapon::timesToUse)
      .field("degenerateType", &Weapon::degenerateType)
      .field("damageObject", &Weapon::damageObject)
      .field("useSound", &Weapon::useSound)
      .field("breakSound", &Weapon::breakSound);
}

// Does not check degenerateType, so calling this for a hit-worn weapon wears it too.
void Weapon::useWeapon() { timesToUse = std::clamp(timesToUse - 1, 0, kMaxUses); }

void Weapon::onHitSomething() {
  if (degenerateType == DEGENERATETYPE::DEGENERATEONHIT) timesToUse = std::clamp(timesToUse - 1, 0, kMaxUses);
  // Tested after the wear: a hit-worn weapon with 2 uses drops to 1 here, and its next blow
  // carries the breaking sound.
  if (timesToUse == 1) damageObject.hitSFX = breakSound;
}

void Weapon::BreakWeapon() {
  kb::SceneObject* endState = WeaponEndState.get();
  if (!endState) return;
  // A weapon without a hand model breaks where its wielder stands.
  kb::SceneObject* at = playerHandPrefab.get();
  // A prototype is a template with no place in the scene, so the wielder's position is used
  // instead.
  if (!at || at->isPrototype()) at = damageObject.inflictor.get();
  if (!at) return;
  at->world().clone(*endState, at->transform().position(), endState->transform().rotation());
}
