#pragma once
// BreakableObject: scenery that can be struck. A blow plays its sound, leaves a broken version in its
// place, may drop one item drawn from a weighted table, and (when so authored) removes the object.

#include <string>
#include <vector>

#include "combat/DamageObject.h"
#include "platform/core/Behaviour.h"
#include "world/SpawItemClass.h"

class BreakableObject : public kb::Behaviour, public IDamagable<DamageObject> {
  KB_COMPONENT(BreakableObject, kb::Behaviour)
 public:
  std::string hitSFX;                    ///< played at the object when hit; empty plays none
  kb::Ref<kb::SceneObject> destroyedGO;  ///< the broken version cloned in its place; optional
  bool orientToImpactDir = false;        ///< turn the broken version by the attacker's side
  std::vector<SpawItemClass> mySpawnItemList;
  bool destroyOnHit = false;

  /// Attacks look for breakables on the "DestroyableObject" layer.
  void onFirstFrame() override;
  void Hit(DamageObject& DO) override;
  /// The drawn row of the drop table (probability weight / total); −1 when nothing can be drawn (no rows,
  /// or no row with a positive weight).
  int Index_Random_SpawnItem();

 private:
  bool m_toldEmptyTable = false;
};
