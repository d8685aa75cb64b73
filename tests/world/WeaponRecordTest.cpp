// The weapon record's wear rules.

#include <gtest/gtest.h>

#include "player/Weapon.h"

namespace {

// Tests the weapon record alone, without a world: a table of uses and hits is replayed on a fresh
// Weapon, then the remaining uses and the hit sound are compared. The break sound replaces the hit
// sound when one use is left, so the last blow is heard breaking the weapon.
struct WearCase {
  const char* what;
  DEGENERATETYPE rule;
  int uses;
  std::vector<bool> hits;  ///< one entry per use: whether it struck something
  int left;
  bool breakSoundNext;
};

TEST(WeaponRecord, UsesAndHitsWearTheWeaponByItsRule) {
  const std::vector<WearCase> cases = {
      {"on use, three uses, the second hits", DEGENERATETYPE::DEGENERATEONUSE, 3, {false, true}, 1, true},
      {"on use, worn out", DEGENERATETYPE::DEGENERATEONUSE, 3, {false, false, false}, 0, false},
      {"on use, authored 0 stays 0", DEGENERATETYPE::DEGENERATEONUSE, 0, {false}, 0, false},
      {"on hit, misses do not wear", DEGENERATETYPE::DEGENERATEONHIT, 2, {false, false, false}, 2, false},
      {"on hit, one hit leaves the last use", DEGENERATETYPE::DEGENERATEONHIT, 2, {true}, 1, true},
      {"on hit, two hits", DEGENERATETYPE::DEGENERATEONHIT, 2, {true, true}, 0, true},
  };
  for (const WearCase& c : cases) {
    Weapon w;
    w.degenerateType = c.rule;
    w.timesToUse = c.uses;
    w.damageObject.hitSFX = "Hit";
    w.breakSound = "Break";
    for (bool hit : c.hits) {
      // Use comes before hit, as in a swing. With the on-use rule the hit takes nothing extra: 3
      // uses go to 2, then 1, and the second hit at 1 arms the break sound.
      if (w.degenerateType == DEGENERATETYPE::DEGENERATEONUSE) w.useWeapon();
      if (hit) w.onHitSomething();
    }
    EXPECT_EQ(w.timesToUse, c.left) << c.what;
    EXPECT_EQ(w.damageObject.hitSFX == "Break", c.breakSoundNext) << c.what;
  }
}

TEST(WeaponRecord, UsesStayWithinTheirBounds) {
  Weapon w;
  w.timesToUse = 5000;
  w.useWeapon();
  // An excessive count is cut to the maximum even after the use is taken off, and a negative one
  // ends at 0.
  EXPECT_EQ(w.timesToUse, Weapon::kMaxUses);
  w.timesToUse = -3;
  w.useWeapon();
  EXPECT_EQ(w.timesToUse, 0);
}

}  // namespace
