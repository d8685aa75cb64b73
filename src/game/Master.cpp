/*
 * Sorts the enemy catalogue into a roster of four tiers per level and hands out enemy templates
 * from it. onCreate settles which Master stays and loads the data, and the rosters follow on the
 * first frame, or sooner if a tag is asked for before that. A request by tag picks the current
 * level's roster, draws one template at random and writes its catalogue values onto the template
 * object itself, not onto a copy.
 */
#include "game/Master.h"

#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

KB_DEFINE_COMPONENT(Master, "Master")
void Master::describe(kb::TypeBuilder<Master>& t) {
  t.field("enemy_List_4_Level", &Master::enemy_List_4_Level);
  t.op("Init_EnemyList4Level", &Master::Init_EnemyList4Level);
}

namespace {

// Joins a tag to a roster list through a member pointer, so one table serves the roster of each
// level.
struct Tier {
  const char* tag;
  std::vector<kb::Ref<kb::SceneObject>> Enemy_List_4_Level::*list;
};
// The order matters: a record's Level 1 to 4 is used as index 0 to 3, and an empty tier borrows
// from the entry before it.
constexpr Tier kTiers[] = {{"enemy_lv1", &Enemy_List_4_Level::LV1_Enemy},
                           {"enemy_lv2", &Enemy_List_4_Level::LV2_Enemy},
                           {"enemy_lv3", &Enemy_List_4_Level::LV3_Enemy},
                           {"enemy_boss", &Enemy_List_4_Level::Boss_Enemy}};

const Tier* tierOf(std::string_view tag) {
  for (const Tier& t : kTiers)
    if (tag == t.tag) return &t;
  return nullptr;
}

// The list must not be empty; both callers check that first. The size is passed as the upper
// bound, so three entries must give an index from 0 to 2.
kb::Ref<kb::SceneObject> drawFrom(kb::World& w, const std::vector<kb::Ref<kb::SceneObject>>& list) {
  return list[static_cast<std::size_t>(w.random().range(0, static_cast<int>(list.size())))];
}

}  // namespace

bool Master::isPlaceholderTag(std::string_view tag) { return tierOf(tag) != nullptr; }

void Master::onCreate() {
  // A second copy leaves before it touches the data. The other callbacks compare themselves with
  // the instance too, so its removal cannot disturb the Master in charge.
  if (instance && instance.get() != this) {
    world().destroy(object());
    return;
  }
  if (object().transform().parent() == nullptr) world().keepAcrossLoads(object());
  instance = this;
  myLevelData = kb::Content::of(world()).loadData<LevelData>("LevelData");
  myReskin_job = myLevelData ? myLevelData->activeReskinJob() : nullptr;
  if (!myLevelData) kb::logError("Master: no data asset LevelData; no level has enemies to draw");
}

void Master::onDestroy() {
  // Without this test, a duplicate being destroyed would clear the reference to the live Master.
  if (instance.get() == this) instance.reset();
}

void Master::onFirstFrame() {
  if (instance.get() != this) return;
  Init_EnemyList4Level();
}

void Master::Init_EnemyList4Level() {
  enemy_List_4_Level.clear();
  // Set before the early return, so missing data is not looked for again on each request; the list
  // then stays empty and requests report a missing roster.
  m_rostersBuilt = true;
  if (!myLevelData || !myReskin_job) return;
  const int levels = myReskin_job->myReskin_Job_Setting.NumberLevel;
  const auto& scenes = myReskin_job->enemy_Level_Scene;
  if (levels > static_cast<int>(scenes.size()))
    kb::logError(
        "Master: variant {} has NumberLevel {} but {} entries in enemy_Level_Scene; levels beyond "
        "them have no roster",
        myLevelData->gameSelect, levels, scenes.size());
  // The smaller count wins: NumberLevel 10 with 8 scenes builds 8 rosters. The floor of 0 keeps a
  // negative NumberLevel from turning into a huge unsigned size.
  const int built = std::max(0, std::min(levels, static_cast<int>(scenes.size())));
  enemy_List_4_Level.resize(static_cast<std::size_t>(built));
  for (int i = 0; i < built; ++i) {
    Enemy_List_4_Level& roster = enemy_List_4_Level[static_cast<std::size_t>(i)];
    const int g = scenes[static_cast<std::size_t>(i)].enemyGroup;
    for (const EnemyData& e : myLevelData->enermyData) {
      // Either group is enough, and a record matching with both is still added once.
      if (e.Group1 != g && e.Group2 != g) continue;
      const int tier = e.ThongSo_Enemy.Level;
      // Keeps the index into kTiers within 0 to 3.
      if (tier < 1 || tier > 4) continue;
      (roster.*(kTiers[tier - 1].list)).push_back(e.Prefab);
    }
    // An empty higher tier borrows one template of the tier below; each step sees the one before.
    for (int t = 1; t < 4; ++t) {
      auto& below = roster.*(kTiers[t - 1].list);
      auto& here = roster.*(kTiers[t].list);
      // If only tier 1 has enemies, tier 2 draws one of them, and tier 3 and the boss tier then
      // repeat that same template. An empty tier 1 has nothing to borrow from.
      if (here.empty() && !below.empty()) here.push_back(drawFrom(world(), below));
    }
  }
}

kb::SceneObject* Master::Get_Enemy_by_Scene_Tag(std::string_view tag) {
  const Tier* tier = tierOf(tag);
  if (!tier) {
    kb::logError("Master: '{}' is not a placeholder tag; no enemy drawn", tag);
    return nullptr;
  }
  // Covers a request made before the first frame. onFirstFrame builds the rosters again
  // afterwards, so borrowed templates may then differ.
  if (!m_rostersBuilt) Init_EnemyList4Level();
  const int level = GLOBAL_VALUE::currentLevel();
  const int variant = myLevelData ? myLevelData->gameSelect : -1;
  // Levels count from 1 and entries from 0: level 3 reads entry 2. This also catches an empty
  // roster list.
  if (level < 1 || level > static_cast<int>(enemy_List_4_Level.size())) {
    kb::logError("Master: variant {} has no roster for level {}; no enemy for tier {}", variant, level, tag);
    return nullptr;
  }
  const auto& list = enemy_List_4_Level[static_cast<std::size_t>(level - 1)].*(tier->list);
  if (list.empty()) {
    kb::logError("Master: variant {} level {} has no enemy of tier {}; the placeholder stays empty", variant,
                 level, tag);
    return nullptr;
  }
  kb::SceneObject* enemy = drawFrom(world(), list).get();
  if (!enemy) {
    kb::logError("Master: variant {} level {} tier {}: the drawn template is gone; no enemy", variant, level,
                 tag);
    return nullptr;
  }
  if (auto* ai = enemy->getComponent<EnemyAI>()) ai->myName = enemy->name();
  Change_EnemyPara_byName(enemy);
  return enemy;
}

void Master::Change_EnemyPara_byName(kb::SceneObject* enemyObj) {
  if (!enemyObj || !myLevelData) return;
  const EnemyData* record = nullptr;
  // Records are matched by template object, not by name. If two share a template, the first one's
  // values apply, whichever of them put it into the roster.
  for (const EnemyData& e : myLevelData->enermyData)
    if (e.Prefab.get() == enemyObj) {
      record = &e;
      break;
    }
  if (!record) {
    kb::logError("Master: enemy template '{}' has no catalogue record; its authored values stay",
                 enemyObj->name());
    return;
  }
  const Enemy_Para& p = record->ThongSo_Enemy;
  auto* health = enemyObj->getComponent<HealthSystem>();
  if (!health) {
    kb::logError("Master: enemy template '{}' has no HealthSystem", enemyObj->name());
    return;
  }
  // Values are written as far as the components allow: without an EnemyAI the health set here
  // still stands, and with fewer than three attacks the walk speed does too.
  health->MaxHp = p.MaxHp;
  health->CurrentHp = health->MaxHp;
  auto* ai = enemyObj->getComponent<EnemyAI>();
  if (!ai) {
    kb::logError("Master: enemy template '{}' has no EnemyAI", enemyObj->name());
    return;
  }
  ai->walkSpeed = p.WalkSpeed;
  if (ai->AttackList.size() < 3) {
    kb::logError("Master: enemy template '{}' has {} attacks, three are needed", enemyObj->name(),
                 ai->AttackList.size());
    return;
  }
  ai->AttackList[0].damage = p.Damage_Attack1;
  ai->AttackList[1].damage = p.Damage_Attack2;
  ai->AttackList[2].damage = p.Damage_Attack3;
  ai->hitZRange = p.HitZ_Range;
  ai->defendChance = p.DefendChance;
}

// Returns the template as it is, without writing catalogue values onto it as the lookup by tag
// does.
kb::SceneObject* Master::Get_Enemy_by_Name(std::string_view name) {
  if (myLevelData)
    for (const EnemyData& e : myLevelData->enermyData)
      if (e.name == name) return e.Prefab.get();
  kb::logError("Master: no enemy called '{}' in the catalogue", name);
  return nullptr;
}

std::string Master::XacDinh_Scene_byID(int id) {
  if (!myLevelData) return {};
  const std::string* scene = myLevelData->levelSceneName(id + 1);
  return scene ? *scene : std::string();
}
