/*
 * A damaging blow is handled entirely inside Hit: sound, broken version, drop, then removal. The
 * drop comes from Index_Random_SpawnItem, whose −1 means that nothing falls. When destroyOnHit is
 * off the object stays, and each further damaging blow repeats the whole sequence.
 */
#include "world/BreakableObject.h"

#include <cstdint>
#include <limits>

#include "combat/GameLinks.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"

KB_DEFINE_COMPONENT(BreakableObject, "BreakableObject")

void BreakableObject::describe(kb::TypeBuilder<BreakableObject>& t) {
  t.field("hitSFX", &BreakableObject::hitSFX)
      .field("destroyedGO", &BreakableObject::destroyedGO)
      .field("orientToImpactDir", &BreakableObject::orientToImpactDir)
      .field("mySpawnItemList", &BreakableObject::mySpawnItemList)
      .field("destroyOnHit", &BreakableObject::destroyOnHit);
  t.op("Index_Random_SpawnItem", &BreakableObject::Index_Random_SpawnItem);
}

void BreakableObject::onFirstFrame() {
  const int layer = world().layers().indexOf("DestroyableObject");
  if (layer >= 0)
    object().setLayer(layer);
  else
    kb::logError("BreakableObject: no \"DestroyableObject\" layer; '{}' cannot be struck", object().name());
}

void BreakableObject::Hit(DamageObject& DO) {
  // Two blows landing in the same frame find it already broken.
  if (DO.damage == 0 || object().isPendingDestroy()) return;
  const kb::Vec3 here = transform().position();
  GameLinks::PlaySFXAtPosition(hitSFX, here);

  if (kb::SceneObject* broken = destroyedGO.get()) {
    // Unless turned below, the clone keeps the rotation of the broken version's template, not that
    // of this object.
    kb::Quat rotation = broken->transform().rotation();
    if (orientToImpactDir)
      if (kb::SceneObject* by = DO.inflictor.get()) {
        // Only the side along x counts: for an object at x 3, an attacker at x 5 gives 1 and one
        // at x 1 gives −1. Equal x gives 1, so the look direction is never zero.
        const float s = by->transform().position().x - here.x >= 0.0f ? 1.0f : -1.0f;
        rotation = kb::lookRotation(kb::Vec3(0.0f, 0.0f, s));
      }
    world().clone(*broken, here, rotation);
  }

  const int row = Index_Random_SpawnItem();
  // A drawn row without an item drops nothing, so its weight acts as the chance of no drop.
  if (row >= 0)
    if (kb::SceneObject* item = mySpawnItemList[static_cast<std::size_t>(row)].spawnItem.get())
      if (kb::SceneObject* drop = world().clone(*item, here, item->transform().rotation()))
        if (auto* body = drop->getComponent<kb::RigidBody>()) body->setVelocity(kb::Vec3(0.0f, 8.0f, 0.0f));

  if (destroyOnHit) world().destroy(object());
}

int BreakableObject::Index_Random_SpawnItem() {
  // Summed in 64 bits so that large weights cannot overflow before the check against the int range
  // that the draw needs.
  std::int64_t total = 0;
  for (const SpawItemClass& row : mySpawnItemList)
    if (row.spawnChance > 0) total += row.spawnChance;
  if (total <= 0 || total > std::numeric_limits<int>::max()) {
    // An empty table, or one whose weights are all 0, drops nothing (said once per object).
    if (!m_toldEmptyTable) {
      m_toldEmptyTable = true;
      if (mySpawnItemList.empty())
        kb::logInfo("BreakableObject: '{}' has no drop table; it drops nothing", object().name());
      else if (total <= 0)
        kb::logWarning("BreakableObject: every drop weight of '{}' is 0; it drops nothing", object().name());
      else
        kb::logWarning("BreakableObject: the drop weights of '{}' add up past {}; it drops nothing",
                       object().name(), std::numeric_limits<int>::max());
    }
    return -1;
  }
  // Each weight is subtracted until the draw falls below zero. With weights 1, 0 and 3 the total
  // is 4: a draw of 0 picks row 0, while 2 becomes 1, skips the zero row, then becomes −2 and
  // picks row 2.
  std::int64_t r = world().random().range(0, static_cast<int>(total));
  for (std::size_t i = 0; i < mySpawnItemList.size(); ++i) {
    if (mySpawnItemList[i].spawnChance <= 0) continue;
    r -= mySpawnItemList[i].spawnChance;
    if (r < 0) return static_cast<int>(i);
  }
  return static_cast<int>(mySpawnItemList.size()) - 1;
}
