#pragma once
// SpawItemClass: one row of a breakable's drop table — an item template and its weight.

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeInfo.h"

class SpawItemClass {
 public:
  KB_RECORD(SpawItemClass)

  /// The item cloned when this row is drawn; empty: the row drops nothing.
  kb::Ref<kb::SceneObject> spawnItem;
  /// Weight of the row; 0 and below never draw it.
  int spawnChance = 0;
};
