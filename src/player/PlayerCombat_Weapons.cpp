// PlayerCombat: floor items offered to the fighter, and the weapon in its hand — picking up, equipping,
// using, wearing out and breaking.

#include "combat/GameLinks.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "player/PlayerCombat.h"

// Held objects keep their own size whatever the model's scale.
void PlayerCombat::scaleWeaponBone() {
  kb::SceneObject* bone = weaponBone.get();
  UnitAnimator* a = animator.get();
  if (!bone || !a) return;
  const kb::Vec3 model = a->transform().localScale();
  kb::Vec3 inverse(1.0f);
  for (int i = 0; i < 3; ++i)
    if (model[i] != 0.0f) inverse[i] = 1.0f / model[i];
  bone->transform().setLocalScale(inverse);
}

// [SECTION] Offered items

void PlayerCombat::ItemInRange(kb::SceneObject* item) {
  itemInRange = item;
  isItem_inRange = true;
}

void PlayerCombat::ItemOutOfRange(kb::SceneObject* item) {
  if (!item || itemInRange.get() != item) return;
  itemInRange.reset();
  isItem_inRange = false;
}

void PlayerCombat::pickUpOfferedItem() {
  // The old weapon goes at 0.1 s, before the new one arrives at 0.2 s.
  if (currentWeapon) startRoutine(destroyCurrentWeapon(0.1f));
  interactWithItem();
}

void PlayerCombat::interactWithItem() {
  if (!itemInRange) return;
  if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger("Pickup");
  setState(UNITSTATE::PICKUPITEM);
  SetVelocity(kb::Vec3(0.0f));
  schedule<&PlayerCombat::Ready>(0.3f);
  schedule<&PlayerCombat::pickupItem>(0.2f);
}

void PlayerCombat::pickupItem() {
  // The item's own kind decides what taking it means (a weapon item hands its weapon over).
  if (kb::SceneObject* item = itemInRange.get()) item->sendMessage("OnPickup", kb::OpArg(&object()));
}

// [SECTION] The held weapon

void PlayerCombat::equipWeapon(Weapon weapon) {
  // A hand model left over from a weapon taken without the pick-up move would stay in the hand for good.
  if (currentWeapon)
    if (kb::SceneObject* old = currentWeapon->playerHandPrefab.get(); old && !old->isPrototype())
      world().destroy(*old);
  currentWeapon = std::move(weapon);
  ++m_weaponSerial;
  Weapon& w = *currentWeapon;
  w.damageObject.inflictor = &object();
  kb::SceneObject* model = w.playerHandPrefab.get();
  if (!model) return;
  kb::SceneObject* bone = weaponBone.get();
  if (!bone) {
    kb::logError("PlayerCombat: no weaponBone authored on '{}'; weapon '{}' held without its model",
                 object().name(), w.weaponName);
    w.playerHandPrefab.reset();
    return;
  }
  w.playerHandPrefab = world().clone(*model, &bone->transform());
}

void PlayerCombat::useCurrentWeapon() {
  if (!currentWeapon) return;
  Weapon& w = *currentWeapon;
  DamageObject& d = w.damageObject;
  setState(UNITSTATE::USEWEAPON);
  TurnToDir(currentDirection);
  SetVelocity(kb::Vec3(0.0f));
  lastAttackInput = INPUTACTION::WEAPONATTACK;
  lastAttackTime = static_cast<float>(world().clock().gameTime());
  d.inflictor = &object();
  setLastAttack(d);
  lastAttackDirection = currentDirection;
  if (!d.animTrigger.empty())
    if (UnitAnimator* a = animator.get()) a->SetAnimatorTrigger(d.animTrigger);
  GameLinks::PlaySFX(w.useSound);
  schedule<&PlayerCombat::Ready>(d.duration);
  if (w.degenerateType == DEGENERATETYPE::DEGENERATEONUSE) {
    w.useWeapon();
    if (w.timesToUse == 0) startRoutine(destroyCurrentWeapon(d.duration));
  } else if (w.timesToUse == 1) {
    // The last use is known before it lands.
    startRoutine(destroyCurrentWeapon(d.duration));
  }
}

void PlayerCombat::weaponHitSomething() {
  if (currentWeapon) currentWeapon->onHitSomething();
}

kb::Routine PlayerCombat::destroyCurrentWeapon(float delay) {
  const int serial = m_weaponSerial;
  co_await kb::seconds(delay);
  // A lift may have emptied the hand meanwhile, or another weapon be held by now.
  if (!currentWeapon || serial != m_weaponSerial) co_return;
  Weapon& w = *currentWeapon;
  if (w.degenerateType == DEGENERATETYPE::DEGENERATEONUSE) GameLinks::PlaySFX(w.breakSound);
  if (kb::SceneObject* hand = w.playerHandPrefab.get(); hand && !hand->isPrototype()) world().destroy(*hand);
  w.BreakWeapon();
  currentWeapon.reset();
}
