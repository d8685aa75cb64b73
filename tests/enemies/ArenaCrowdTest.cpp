// Engaging enemies around a fighter who stands still, in the Arena with the real templates: each one
// that comes close lines up where its blows reach and attacks; none stands beside the fighter idle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>

#include "bot/ArenaRun.h"
#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyManager.h"
#include "platform/core/World.h"

namespace {

enum class Crowd {
  /// The wave comes as placed; the first two engaging enemies fall at once after 7 s, and the two
  /// keepers, whose depth offsets are the largest, move up and engage beside the third.
  TwoFallAndTwoMoveUp,
  /// As above, but the whole wave comes in from the back of the street (2 m behind the fighter's
  /// depth), so the keepers wait at about their own depth line before they move up.
  TwoFallAndTwoMoveUpFromTheBack,
  /// Every one of the five is told to engage.
  AllFiveEngage,
};

struct CrowdCase {
  const char* name;
  Crowd crowd;
  std::uint64_t seed;
};
inline void PrintTo(const CrowdCase& c, std::ostream* os) { *os << c.name; }

// Track of one engaging enemy over the run.
struct Watch {
  int attacks = 0;
  double firstEngaged = -1.0;
  double firstAttack = -1.0;
  double idleNearSince = -1.0;  // near the fighter and not attacking since (−1: not now)
  double longestIdleNear = 0.0;
};

class ArenaCrowd : public ::testing::TestWithParam<CrowdCase> {};

TEST_P(ArenaCrowd, EveryEngagingEnemyNearTheFighterAttacks) {
  // Close: within 1.5 m of the fighter on the ground, or within the enemy's attack range and a little
  // more for the big kinds that strike from further out. Every engaging enemy attacks within
  // kFirstAttack seconds of engaging, and none stays close for kIdleNear seconds without starting an
  // attack (longer than the slowest kind's randomized interval plus its longest blow).
  constexpr double kNear = 1.5, kNearBeyondRange = 0.3, kFirstAttack = 10.0, kIdleNear = 4.0, kSeconds = 20.0;
  const CrowdCase c = GetParam();
  ArenaRun run(c.seed);
  kb::SceneObject* hero = run.world->findWithTag("Player");
  ASSERT_NE(hero, nullptr);
  // The fighter neither strikes nor takes blows: it stands where it is for the whole run.
  if (kb::Component* combat = GameLinks::componentNamed(*hero, "PlayerCombat"))
    run.world->destroyNow(*combat);
  if (c.crowd == Crowd::TwoFallAndTwoMoveUpFromTheBack) {
    for (auto* e : run.world->findComponents<EnemyAI>()) {
      kb::Vec3 p = e->transform().position();
      e->transform().setPosition({p.x, p.y, hero->transform().position().z - 2.0f});
    }
  }
  // Three engage and two keep the medium distance, each at its own depth; the keepers have walked in
  // and lined up by 7 s (the slowest, the boss, from 8.5 m).
  run.step(7 * 60);
  ASSERT_EQ(EnemyManager::enemyList.size(), 5u);
  if (c.crowd != Crowd::AllFiveEngage) {
    for (int i = 0; i < 2; ++i) {
      auto* first = EnemyManager::enemyList.front()->getComponent<EnemyAI>();
      ASSERT_NE(first, nullptr);
      first->getComponent<HealthSystem>()->SubstractHealth(1000);
      ASSERT_TRUE(first->isDead);
    }
  } else {
    EnemyManager::ForceEnemyTactic(ENEMYTACTIC::ENGAGE);
  }

  std::map<EnemyAI*, Watch> watch;
  std::map<EnemyAI*, UNITSTATE> before;
  const kb::Vec3 stand = hero->transform().position();
  for (int frame = 0; frame < static_cast<int>(kSeconds * 60.0); ++frame) {
    run.step(1);
    const double t = (frame + 1) / 60.0;
    ASSERT_LT(glm::length(hero->transform().position() - stand), 0.05f) << "the fighter was moved";
    for (auto* e : run.world->findComponents<EnemyAI>()) {
      if (e->isDead || e->enemyTactic != ENEMYTACTIC::ENGAGE) continue;
      Watch& w = watch[e];
      if (w.firstEngaged < 0.0) w.firstEngaged = t;
      const bool attacking = e->enemyState == UNITSTATE::ATTACK;
      if (attacking && before[e] != UNITSTATE::ATTACK) {
        ++w.attacks;
        if (w.firstAttack < 0.0) w.firstAttack = t;
      }
      before[e] = e->enemyState;
      kb::Vec3 d = e->transform().position() - hero->transform().position();
      const bool near = std::hypot(d.x, d.z) < std::max(kNear, e->attackRangeDistance + kNearBeyondRange);
      if (near && !attacking) {
        if (w.idleNearSince < 0.0) w.idleNearSince = t;
        w.longestIdleNear = std::max(w.longestIdleNear, t - w.idleNearSince);
      } else {
        w.idleNearSince = -1.0;
      }
    }
  }
  const int expectedEngaging = c.crowd == Crowd::AllFiveEngage ? 5 : 3;
  EXPECT_EQ(static_cast<int>(watch.size()), expectedEngaging);
  for (auto& [e, w] : watch) {
    const std::string who = e->object().name() + " (depth offset " + std::to_string(e->ZSpread) + ")";
    EXPECT_GT(w.attacks, 0) << who << " never attacked";
    if (w.firstAttack >= 0.0) {
      EXPECT_LE(w.firstAttack - w.firstEngaged, kFirstAttack) << who;
    }
    EXPECT_LE(w.longestIdleNear, kIdleNear) << who << " stood beside the fighter without attacking";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArenaCrowd,
    ::testing::Values(CrowdCase{"TwoFallAndTwoMoveUp", Crowd::TwoFallAndTwoMoveUp, 1},
                      CrowdCase{"TwoFallAndTwoMoveUpSeed7", Crowd::TwoFallAndTwoMoveUp, 7},
                      CrowdCase{"FromTheBack", Crowd::TwoFallAndTwoMoveUpFromTheBack, 1},
                      CrowdCase{"FromTheBackSeed7", Crowd::TwoFallAndTwoMoveUpFromTheBack, 7},
                      CrowdCase{"AllFiveEngage", Crowd::AllFiveEngage, 1},
                      CrowdCase{"AllFiveEngageSeed7", Crowd::AllFiveEngage, 7}),
    [](const ::testing::TestParamInfo<CrowdCase>& i) { return std::string(i.param.name); });

}  // namespace
