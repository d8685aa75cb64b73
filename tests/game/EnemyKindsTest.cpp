// Every enemy kind of the catalogue, made from its template in the first level with the level's real
// fighter: its body, its catalogue values, its names, each of its attacks landing on the fighter, and its
// death under a run of blows; then how the kinds' values change the fight (bosses take many more blows,
// fast kinds close in sooner and strike more often).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "LevelFixture.h"
#include "combat/HealthSystem.h"
#include "combat/UnitState.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RigPart.h"
#include "platform/content/Content.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"

using namespace kb;

namespace {

class EnemyKinds : public test::LevelFixture {
 protected:
  EnemyKinds() : LevelFixture(3) {}

  void SetUp() override {
    data = Content::of(w()).loadData<LevelData>("LevelData");
    ASSERT_TRUE(data);
    GLOBAL_VALUE::currentLevel(1);
    const std::string* scene = data->levelSceneName(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(loadScene(w(), *scene));
    runSeconds(1.5);  // the fighter lands on the street, the first wave comes in
    pc = PlayerCombat::instance.get();
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(Master::instance.get(), nullptr);
    // The level's waves and enemies leave (without dying, so no wave ends): only the kind under test
    // acts.
    for (EnemyWaveSystem* waves : w().findComponents<EnemyWaveSystem>()) w().destroyNow(waves->object());
    for (EnemyAI* e : w().findComponents<EnemyAI>()) w().destroyNow(e->object());
    run(1);
    ASSERT_TRUE(w().findComponents<EnemyAI>().empty());
    for (InputManager* im : w().findComponents<InputManager>()) im->setEnabled(false);
  }

  SceneObject& fighter() { return pc->object(); }
  HealthSystem& fighterHealth() { return *fighter().getComponent<HealthSystem>(); }
  UNITSTATE fighterState() { return fighter().getComponent<UnitState>()->currentState; }
  Vec3 fighterAt() { return fighter().transform().position(); }

  /// A copy of the kind's template, as the level roster serves it (catalogue values written first),
  /// `dx` along x from the fighter at its depth (the street runs on toward -x).
  EnemyAI* make(const EnemyData& kind, float dx) {
    SceneObject* proto = kind.Prefab.get();
    if (!proto) return nullptr;
    Master::instance->Change_EnemyPara_byName(proto);
    const Vec3 f = fighterAt();
    SceneObject* o = w().clone(*proto, Vec3(f.x + dx, f.y, f.z), identityQuat());
    if (!o) return nullptr;
    run(2);  // first frame: the names, the random values, the roll
    return o->getComponent<EnemyAI>();
  }

  /// Puts the fighter back on its feet with full health, idle, where it stood.
  void restoreFighter() {
    runUntil([&] { return fighterState() == UNITSTATE::IDLE; }, 5.0);
    fighterHealth().CurrentHp = fighterHealth().MaxHp;
  }

  /// How many lines of `text` are exactly `name` (line ends "\n" or "\r\n").
  static int lines(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      n += line == name ? 1 : 0;
    }
    return n;
  }

  std::shared_ptr<LevelData> data;
  PlayerCombat* pc = nullptr;
};

int rigParts(SceneObject& o) {
  int n = o.getComponent<RigPart>() ? 1 : 0;
  for (Transform* c : o.transform().children()) n += rigParts(c->object());
  return n;
}

TEST_F(EnemyKinds, EveryKindIsBuiltFromItsTemplateFightsWithItsAttacksAndDies) {
  ASSERT_EQ(data->enermyData.size(), 10u) << "eight kinds over three tiers and two bosses";
  std::map<int, int> perTier;
  std::map<std::string, int> blowsToKill;
  const int blow = 5;  // about one of the fighter's punches
  for (const EnemyData& kind : data->enermyData) {
    SCOPED_TRACE(kind.name);
    const Enemy_Para& p = kind.ThongSo_Enemy;
    ++perTier[p.Level];
    EnemyAI* e = make(kind, -8.0f);
    ASSERT_NE(e, nullptr) << "the template loads and is copied";
    Ref<SceneObject> self(&e->object());

    // Body: physics, health and a drawn rig, with the catalogue's values on it.
    ASSERT_NE(e->getComponent<RigidBody>(), nullptr);
    auto* capsule = e->getComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_GE(capsule->height, 1.7f);
    EXPECT_EQ(e->object().tag(), "Enemy");
    auto* hp = e->getComponent<HealthSystem>();
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->MaxHp, p.MaxHp);
    EXPECT_EQ(hp->CurrentHp, p.MaxHp);
    EXPECT_GE(rigParts(e->object()), 15) << "head, torso, hips, arms, hands, legs and feet";
    EXPECT_GE(e->walkSpeed, p.WalkSpeed * 0.8f - 1e-4f);
    EXPECT_LE(e->walkSpeed, p.WalkSpeed * 1.2f + 1e-4f);
    EXPECT_FLOAT_EQ(e->hitZRange, p.HitZ_Range);
    EXPECT_FLOAT_EQ(e->defendChance, p.DefendChance);
    ASSERT_GE(e->AttackList.size(), 3u);
    EXPECT_EQ(e->AttackList[0].damage, p.Damage_Attack1);
    EXPECT_EQ(e->AttackList[1].damage, p.Damage_Attack2);
    EXPECT_EQ(e->AttackList[2].damage, p.Damage_Attack3);
    Animator* anim = e->animator ? e->animator->object().getComponent<Animator>() : nullptr;
    ASSERT_NE(anim, nullptr);

    // Names: one line of the kind's own names asset.
    const auto names = Content::of(w()).loadText("EnemyNames/" + kind.name);
    ASSERT_TRUE(names.has_value());
    EXPECT_FALSE(e->enemyName.empty());
    EXPECT_EQ(lines(*names, e->enemyName), 1) << "'" << e->enemyName << "'";

    // Each attack, launched in reach of the fighter, lands on it and costs it health.
    e->attackInterval = 1000.0f;  // no blows of its own between the ones launched here
    e->enemyTactic = ENEMYTACTIC::STANDSTILL;
    e->PickRandomAttack = false;
    for (std::size_t i = 0; i < e->AttackList.size(); ++i) {
      SCOPED_TRACE(e->AttackList[i].animTrigger);
      EXPECT_TRUE(anim->hasParameter(e->AttackList[i].animTrigger));
      restoreFighter();
      const Vec3 f = fighterAt();
      e->transform().setPosition(Vec3(f.x + e->AttackList[i].collDistance, f.y, f.z));
      if (auto* body = e->getComponent<RigidBody>()) body->setVelocity(Vec3(0.0f));
      e->Ready();
      run(2);
      const int before = fighterHealth().CurrentHp;
      e->AttackCounter = static_cast<int>(i);
      e->ATTACK();
      EXPECT_EQ(e->enemyState, UNITSTATE::ATTACK);
      EXPECT_TRUE(
          runUntil([&] { return fighterHealth().CurrentHp < before; }, e->AttackList[i].duration + 0.2))
          << "the blow did not land";
      EXPECT_TRUE(runUntil([&] { return e->enemyState == UNITSTATE::IDLE; }, 1.5)) << "the attack ends";
    }
    restoreFighter();

    // Death: blows of 5 (that no block stops) until it falls; it leaves the roll and, after its
    // flicker, the scene.
    e->transform().setPosition(fighterAt() + Vec3(1.0f, 0.0f, 0.0f));
    DamageObject d;
    d.damage = blow;
    d.DefenceOverride = true;
    d.isGroundAttack = true;
    d.inflictor = &fighter();
    int blows = 0;
    while (!e->isDead && blows < 200) {
      ASSERT_TRUE(runUntil(
          [&] { return isStateIn(e->HitableStates, e->enemyState) || e->enemyState == UNITSTATE::GROUNDHIT; },
          6.0))
          << stateName(e->enemyState);
      if (e->enemyState == UNITSTATE::GROUNDHIT) {
        run(1);
        continue;
      }
      fighter().getComponent<UnitState>()->currentState = UNITSTATE::PUNCH;  // as during the fighter's punch
      const int hpBefore = hp->CurrentHp;
      e->Hit(d);
      fighter().getComponent<UnitState>()->currentState = UNITSTATE::IDLE;
      if (hp->CurrentHp < hpBefore) ++blows;
      run(1);
    }
    EXPECT_TRUE(e->isDead);
    EXPECT_EQ(blows, (p.MaxHp + blow - 1) / blow);
    blowsToKill[kind.name] = blows;
    const auto& roll = EnemyManager::enemyList;
    EXPECT_EQ(std::count(roll.begin(), roll.end(), self), 0) << "off the roll";
    EXPECT_TRUE(runUntil([&] { return !self; }, 5.0)) << "gone after its flicker";
  }
  EXPECT_EQ(perTier[1] + perTier[2] + perTier[3], 8);
  for (int tier = 1; tier <= 3; ++tier) EXPECT_GE(perTier[tier], 2) << "tier " << tier;
  EXPECT_EQ(perTier[4], 2) << "two bosses";

  // A boss takes far more blows than any tier-1 kind.
  for (const EnemyData& boss : data->enermyData) {
    if (boss.ThongSo_Enemy.Level != 4) continue;
    for (const EnemyData& t1 : data->enermyData) {
      if (t1.ThongSo_Enemy.Level != 1) continue;
      EXPECT_GE(blowsToKill[boss.name], 3 * blowsToKill[t1.name]) << boss.name << " against " << t1.name;
    }
  }
}

const EnemyData* kindNamed(const LevelData& d, const std::string& name) {
  for (const EnemyData& e : d.enermyData)
    if (e.name == name) return &e;
  return nullptr;
}

TEST_F(EnemyKinds, FastKindsCloseInSoonerAndStrikeMoreOftenThanTheSlowThug) {
  // Each kind alone against the fighter (unharmed, so the fight goes on): the time it takes to close
  // in from 6 m, and the blows it launches in the 8 s after.
  fighterHealth().invulnerable = true;
  struct Measure {
    double closeIn = 0.0;
    int attacks = 0;
  };
  auto measure = [&](const std::string& name) {
    Measure m;
    const EnemyData* kind = kindNamed(*data, name);
    if (!kind) {
      ADD_FAILURE() << "no kind " << name;
      return m;
    }
    EnemyManager::reset();  // alone on the roll: no depth offset beside the fighter
    EnemyAI* e = make(*kind, -6.0f);
    if (!e) {
      ADD_FAILURE() << "no copy of " << name;
      return m;
    }
    e->randomizeValues = false;
    e->enemyTactic = ENEMYTACTIC::ENGAGE;
    e->targetSpotted = true;
    const double start = w().clock().gameTime();
    runUntil([&] { return e->range == RANGE::ATTACKRANGE; }, 10.0);
    m.closeIn = w().clock().gameTime() - start;
    events.clear();
    runSeconds(8.0);
    m.attacks = eventCount("move");
    w().destroyNow(e->object());
    run(1);
    return m;
  };
  const Measure thug = measure("Thug");
  const Measure viper = measure("Viper");
  const Measure striker = measure("Striker");
  EXPECT_LT(viper.closeIn, thug.closeIn * 0.7) << viper.closeIn << " s against " << thug.closeIn << " s";
  EXPECT_LT(striker.closeIn, thug.closeIn * 0.8) << striker.closeIn << " s against " << thug.closeIn << " s";
  EXPECT_GT(viper.attacks, thug.attacks) << viper.attacks << " against " << thug.attacks;
  EXPECT_GT(striker.attacks, thug.attacks) << striker.attacks << " against " << thug.attacks;
  EXPECT_GE(thug.attacks, 2) << "the thug fights too";
}

}  // namespace
