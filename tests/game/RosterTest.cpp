// The level roster: tiers per level from the catalogue's groups, the fill-in of empty tiers, the draw
// by placeholder tag with the kind's catalogue values, and a tier with no enemy.

#include <gtest/gtest.h>

#include <set>

#include "LevelFixture.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "game/Master.h"

using namespace kb;

namespace {

// Holds a catalogue built in code with a single variant. A test adds its enemies first and then
// calls levels(), which sorts them into rosters; an enemy added later would be in none of them.
class Roster : public test::LevelFixture {
 protected:
  Roster() {
    master = &spawnWith<Master>("Master");
    data = std::make_shared<LevelData>();
    data->myReskinJob.emplace_back();
    master->myLevelData = data;
  }

  SceneObject* enemyTemplate(const std::string& name) {
    SceneObject& p = w().createPrototype(name);
    p.addComponent<HealthSystem>();
    auto* ai = p.addComponent<EnemyAI>();
    // One slot for each of the three attack damages that the catalogue carries.
    ai->AttackList.resize(3);
    return &p;
  }
  void addEnemy(SceneObject* prefab, int tier, int group1, int group2, int hp = 20) {
    EnemyData e;
    e.name = prefab->name();
    e.Prefab = prefab;
    e.ThongSo_Enemy.Level = tier;
    e.ThongSo_Enemy.MaxHp = hp;
    e.Group1 = group1;
    e.Group2 = group2;
    // The catalogue keeps a copy, so later changes have to be made in data->enermyData.
    data->enermyData.push_back(e);
  }
  /// Levels with these enemy groups, in order.
  void levels(std::vector<int> groups) {
    Reskin_job& job = data->myReskinJob[0];
    job.myReskin_Job_Setting.NumberLevel = static_cast<int>(groups.size());
    // The middle number is the enemy group. Entries are appended, so a second call in one test
    // would leave more levels listed than NumberLevel states.
    for (int g : groups) job.enemy_Level_Scene.push_back({0, g, 0});
    // Points into the vector, so myReskinJob must not grow after this.
    master->myReskin_job = &job;
    master->Init_EnemyList4Level();
  }
  static std::set<std::string> names(const std::vector<Ref<SceneObject>>& list) {
    std::set<std::string> out;
    // A set hides duplicates, so tests that care about an enemy listed twice check the list's size
    // as well.
    for (auto& r : list) out.insert(r ? r->name() : "<gone>");
    return out;
  }

  Master* master = nullptr;
  std::shared_ptr<LevelData> data;
};

TEST_F(Roster, GroupsAndTiersSortTheCatalogueIntoEachLevelsRoster) {
  SceneObject* a = enemyTemplate("A");  // tier 1 of groups 3 and 5
  SceneObject* b = enemyTemplate("B");  // tier 2 of group 3 only
  SceneObject* c = enemyTemplate("C");  // tier 3 of group 5, listed twice in its own group
  SceneObject* boss = enemyTemplate("Boss");
  SceneObject* off = enemyTemplate("Off");  // tier 0: in no roster
  addEnemy(a, 1, 3, 5);
  addEnemy(b, 2, 3, 3);
  addEnemy(c, 3, 5, 5);
  addEnemy(boss, 4, 5, 1);
  addEnemy(off, 0, 3, 5);
  // Level 1 uses group 3, level 2 group 5 and level 3 group 1. The names l3, l5 and l1 below
  // follow the groups, not the levels.
  levels({3, 5, 1});
  ASSERT_EQ(master->enemy_List_4_Level.size(), 3u);
  const auto& l3 = master->enemy_List_4_Level[0];
  EXPECT_EQ(names(l3.LV1_Enemy), (std::set<std::string>{"A"}));
  EXPECT_EQ(l3.LV2_Enemy.size(), 1u) << "B, once although both its groups match";
  EXPECT_EQ(names(l3.LV2_Enemy), (std::set<std::string>{"B"}));
  EXPECT_EQ(names(l3.LV3_Enemy), (std::set<std::string>{"B"})) << "filled in from tier 2";
  EXPECT_EQ(names(l3.Boss_Enemy), (std::set<std::string>{"B"})) << "filled in from the filled tier 3";
  const auto& l5 = master->enemy_List_4_Level[1];
  EXPECT_EQ(names(l5.LV1_Enemy), (std::set<std::string>{"A"})) << "A stands in groups 3 and 5";
  // Group 5 has no tier 2 enemy, so the tier takes A from the tier below.
  EXPECT_EQ(names(l5.LV2_Enemy), (std::set<std::string>{"A"}));
  EXPECT_EQ(names(l5.LV3_Enemy), (std::set<std::string>{"C"}));
  EXPECT_EQ(names(l5.Boss_Enemy), (std::set<std::string>{"Boss"}));
  const auto& l1 = master->enemy_List_4_Level[2];
  // Filling goes upwards only: a boss does not supply the tiers beneath it, and tier 1 has none
  // below to take from.
  EXPECT_TRUE(l1.LV1_Enemy.empty() && l1.LV2_Enemy.empty() && l1.LV3_Enemy.empty());
  EXPECT_EQ(names(l1.Boss_Enemy), (std::set<std::string>{"Boss"}));
}

TEST_F(Roster, TwoFirstTierEnemiesFillEveryHigherTierWithOneOfThem) {
  addEnemy(enemyTemplate("A"), 1, 0, 0);
  addEnemy(enemyTemplate("B"), 1, 0, 0);
  levels({0});
  const auto& r = master->enemy_List_4_Level[0];
  EXPECT_EQ(r.LV1_Enemy.size(), 2u);
  ASSERT_EQ(r.LV2_Enemy.size(), 1u);
  ASSERT_EQ(r.LV3_Enemy.size(), 1u);
  ASSERT_EQ(r.Boss_Enemy.size(), 1u);
  // One of the two is drawn for tier 2, and that same one is handed on to tier 3 and then to the
  // boss tier. Comparing pointers shows that no tier draws anew.
  EXPECT_EQ(r.Boss_Enemy[0].get(), r.LV3_Enemy[0].get()) << "the boss list's template is the one of tier 3";
  EXPECT_EQ(r.LV3_Enemy[0].get(), r.LV2_Enemy[0].get());
}

TEST_F(Roster, ADrawnTemplateCarriesItsKindsCatalogueValuesIntoEveryClone) {
  SceneObject* a = enemyTemplate("A");
  a->getComponent<HealthSystem>()->MaxHp = 7;
  // Both values differ from the catalogue's 44 and from each other, so the checks below show that
  // maximum and current health are both overwritten.
  a->getComponent<HealthSystem>()->CurrentHp = 3;
  addEnemy(a, 1, 0, 0, 44);
  data->enermyData[0].ThongSo_Enemy.WalkSpeed = 2.5f;
  data->enermyData[0].ThongSo_Enemy.Damage_Attack1 = 4;
  data->enermyData[0].ThongSo_Enemy.Damage_Attack2 = 5;
  data->enermyData[0].ThongSo_Enemy.Damage_Attack3 = 6;
  data->enermyData[0].ThongSo_Enemy.HitZ_Range = 1.5f;
  data->enermyData[0].ThongSo_Enemy.DefendChance = 33.0f;
  levels({0, 0});
  GLOBAL_VALUE::currentLevel(2);
  SceneObject* got = master->Get_Enemy_by_Scene_Tag("enemy_boss");
  ASSERT_EQ(got, a) << "level 2 asks roster 1, whose boss tier is filled with A";
  // The values are written into the template itself, as the draw returned A and not a copy, so a
  // plain clone carries them.
  SceneObject* clone = w().clone(*got);
  ASSERT_NE(clone, nullptr);
  auto* h = clone->getComponent<HealthSystem>();
  auto* ai = clone->getComponent<EnemyAI>();
  EXPECT_EQ(h->MaxHp, 44);
  EXPECT_EQ(h->CurrentHp, 44);
  EXPECT_EQ(ai->myName, "A");
  EXPECT_FLOAT_EQ(ai->walkSpeed, 2.5f);
  EXPECT_EQ(ai->AttackList[0].damage, 4);
  EXPECT_EQ(ai->AttackList[1].damage, 5);
  EXPECT_EQ(ai->AttackList[2].damage, 6);
  EXPECT_FLOAT_EQ(ai->hitZRange, 1.5f);
  EXPECT_FLOAT_EQ(ai->defendChance, 33.0f);
}

TEST_F(Roster, ATierWithNoEnemyIsOneLineNamingVariantLevelAndTierAndYieldsNothing) {
  addEnemy(enemyTemplate("Boss"), 4, 2, 2);  // group 2 has a boss but no tier 1
  levels({2});
  // Cleared after the rosters are built, so that only lines from the draw are counted.
  logs.clear();
  EXPECT_EQ(master->Get_Enemy_by_Scene_Tag("enemy_lv1"), nullptr);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 1) << logs.text();
  EXPECT_TRUE(logs.contains("variant 0 level 1 has no enemy of tier enemy_lv1")) << logs.text();
  EXPECT_NE(master->Get_Enemy_by_Scene_Tag("enemy_boss"), nullptr);
  // The variant has one level, so level 9 has no roster to draw from. This must end in one error
  // and null, not in a read past the list.
  GLOBAL_VALUE::currentLevel(9);
  logs.clear();
  EXPECT_EQ(master->Get_Enemy_by_Scene_Tag("enemy_boss"), nullptr) << "a level outside the variant";
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 1) << logs.text();
}

TEST_F(Roster, ASecondMasterRemovesItselfAndTheFirstStaysTheInstance) {
  // A Ref turns empty when its object is destroyed, so it can still be tested after the copy is
  // gone; a plain pointer would dangle.
  Ref<Master> second = &spawnWith<Master>("Master (2)");
  EXPECT_EQ(Master::instance.get(), master);
  run(1);
  EXPECT_FALSE(second) << "the copy removed itself";
  EXPECT_EQ(Master::instance.get(), master);
}

}  // namespace
