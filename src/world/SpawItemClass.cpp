/*
 * Exposes the row's item reference and weight as named fields of a record.
 */
#include "world/SpawItemClass.h"

#include "platform/core/Reflect.h"

KB_DEFINE_RECORD(SpawItemClass, "SpawItemClass")

void SpawItemClass::describe(kb::TypeBuilder<SpawItemClass>& t) {
  t.field("spawnItem", &SpawItemClass::spawnItem).field("spawnChance", &SpawItemClass::spawnChance);
}
