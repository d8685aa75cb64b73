/*
 * Registers the fields of an attack move for reflection, finds the component of an object that can
 * take a hit, and turns a move's reach into a box in the world.
 */
#include "combat/DamageObject.h"

#include "platform/core/Reflect.h"

KB_DEFINE_RECORD(DamageObject, "DamageObject")

void DamageObject::describe(kb::TypeBuilder<DamageObject>& t) {
  t.field("animTrigger", &DamageObject::animTrigger)
      .field("damage", &DamageObject::damage)
      .nonNegative()
      .field("duration", &DamageObject::duration)
      .nonNegative()
      .field("comboResetTime", &DamageObject::comboResetTime)
      .nonNegative()
      .field("hitSFX", &DamageObject::hitSFX)
      .field("knockDown", &DamageObject::knockDown)
      .field("slowMotionEffect", &DamageObject::slowMotionEffect)
      .field("DefenceOverride", &DamageObject::DefenceOverride)
      .field("isGroundAttack", &DamageObject::isGroundAttack)
      .field("CollSize", &DamageObject::CollSize)
      .nonNegative()
      .field("collDistance", &DamageObject::collDistance)
      .field("collHeight", &DamageObject::collHeight)
      .field("inflictor", &DamageObject::inflictor);
}

IDamagable<DamageObject>* findDamagable(kb::SceneObject& object) {
  // Components are tried in the object's order, so with two receivers on one object only the first
  // is returned.
  for (auto& c : object.components())
    if (!c->isDestroyed())
      if (auto* d = dynamic_cast<IDamagable<DamageObject>*>(c.get())) return d;
  return nullptr;
}

// Only the reach is multiplied by d, so -1 mirrors the box in x and keeps its height. With p (2,
// 0, 0), d -1, collDistance 1.5, collHeight 1, CollSize 1 and zRange 2, the centre is (0.5, 1, 0)
// and the half extents are (0.5, 0.5, 1).
AttackBox makeAttackBox(kb::Vec3 p, float d, const DamageObject& r, float zRange) {
  AttackBox box;
  box.centre = p + kb::Vec3(0, r.collHeight, 0) + kb::Vec3(r.collDistance * d, 0, 0);
  box.halfExtents = kb::Vec3(r.CollSize / 2.0f, r.CollSize / 2.0f, zRange / 2.0f);
  return box;
}
