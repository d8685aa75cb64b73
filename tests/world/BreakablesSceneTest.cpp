// The Sandbox's crate, barrel and bin broken by the fighter's blows: the sound, the broken version, and
// one item drawn from the drop table by the world's seeded random source.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ItemsFixture.h"

using namespace kb;

namespace {

class Breakables : public test::ItemsScene {
 protected:
  /// Roots of the scene by name, for what a blow adds.
  std::map<std::string, int> census() const {
    std::map<std::string, int> out;
    for (SceneObject* o : world->rootObjects())
      if (!o->isPendingDestroy()) ++out[o->name()];
    return out;
  }
};

struct PropCase {
  const char* prop;
  const char* sound;
  const char* broken;
};

// Without it the case names carry the record's bytes (pointers), which change every run.
void PrintTo(const PropCase& c, std::ostream* os) { *os << c.prop; }

class BreakableProps : public Breakables, public ::testing::WithParamInterface<PropCase> {
 protected:
  /// Punches the prop in a run seeded with `seed`; the name of the item it dropped ("" for none).
  std::string breakIt(std::uint64_t seed) {
    const PropCase c = GetParam();
    reload(seed);
    sounds.clear();
    SceneObject* prop = root(c.prop);
    EXPECT_NE(prop, nullptr);
    if (!prop) return "?";
    EXPECT_EQ(prop->layer(), w().layers().indexOf("DestroyableObject"));
    std::set<std::string> table;
    for (auto& row : prop->getComponent<BreakableObject>()->mySpawnItemList)
      if (row.spawnItem) table.insert(row.spawnItem->name());
    const Vec3 at = prop->transform().position();
    placeHero(Vec3(at.x - 1.3f, 0, at.z), DIRECTION::Left);  // in reach, but not on top of the drop
    const auto before = census();
    act(INPUTACTION::PUNCH);
    simulate(0.8);
    const auto after = census();
    EXPECT_EQ(countRoots(c.prop), 0) << "the prop is gone";
    EXPECT_EQ(soundCount(c.sound), 1);
    EXPECT_EQ(countRoots(c.broken), 1);
    std::string dropped;
    for (auto& [name, n] : after)
      if (table.count(name) && n > (before.count(name) ? before.at(name) : 0)) {
        EXPECT_EQ(dropped, "") << "two items dropped";
        EXPECT_EQ(n, (before.count(name) ? before.at(name) : 0) + 1);
        dropped = name;
      }
    return dropped;
  }
};

TEST_P(BreakableProps, APunchBreaksThePropAndDropsOneRowDrawnByTheSeededChance) {
  std::map<std::string, int> drawn;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) ++drawn[breakIt(seed)];
  EXPECT_EQ(breakIt(7), breakIt(7)) << "the same seed drops the same";
  // Every row of the table, the empty one included, came up at least once in thirty runs.
  const PropCase c = GetParam();
  reload(1);
  int rows = 0;
  for (auto& row : root(c.prop)->getComponent<BreakableObject>()->mySpawnItemList) {
    ++rows;
    const std::string name = row.spawnItem ? row.spawnItem->name() : "";
    EXPECT_GT(drawn[name], 0) << "row '" << name << "' never drawn";
  }
  EXPECT_EQ(static_cast<int>(drawn.size()), rows);
}

INSTANTIATE_TEST_SUITE_P(Sandbox, BreakableProps,
                         ::testing::Values(PropCase{"Breakable Crate", "CrateHit", "CrateBroken"},
                                           PropCase{"Breakable Barrel", "DrumBarrelHit", "BarrelBroken"},
                                           PropCase{"Breakable Bin", "PipeHit", "BinBroken"}));

TEST_F(Breakables, ADroppedItemPopsUpLandsAndCanBeTaken) {
  SceneObject* crate = root("Breakable Crate");
  ASSERT_NE(crate, nullptr);
  auto* breakable = crate->getComponent<BreakableObject>();
  breakable->mySpawnItemList.resize(1);
  breakable->mySpawnItemList[0].spawnItem = Content::of(w()).loadTemplate("Items/HealthPickup");
  breakable->mySpawnItemList[0].spawnChance = 1;
  const Vec3 at = crate->transform().position();
  placeHero(Vec3(at.x + 5, 0, at.z), DIRECTION::Left);
  const int before = countRoots("HealthPickup");
  DamageObject blow(3, hero);
  breakable->Hit(blow);
  step(6);
  SceneObject* drop = nullptr;
  for (SceneObject* o : world->rootObjects())
    if (o->name() == "HealthPickup" &&
        glm::length(o->transform().position() * Vec3(1, 0, 1) - at * Vec3(1, 0, 1)) < 0.5f)
      drop = o;
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(countRoots("HealthPickup"), before + 1);
  EXPECT_GT(drop->transform().position().y, 0.3f) << "it pops upwards";
  simulate(2.0);
  EXPECT_NEAR(drop->transform().position().y, 0.0f, 0.05f) << "and rests on the street";
  health->CurrentHp = 10;
  placeHero(drop->transform().position() * Vec3(1, 0, 1), DIRECTION::Left);
  EXPECT_EQ(health->CurrentHp, 35);
}

}  // namespace
