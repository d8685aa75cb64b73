// The enemy manager: quotas, the provoked-enemy rule, deaths handing the quota on, the AI switches.

#include "EnemyFixture.h"

using namespace kb;

namespace {

class EnemyManagerTest : public EnemyFixture {
 protected:
  /// Five enemies registered in order (first frames run), tactics handed out.
  void five() {
    ground();
    fighter({0, 0, 0});
    for (int i = 0; i < 5; ++i)
      e.push_back(&enemy({4.0f + i, 0, 0}, false, std::string("E").append(std::to_string(i + 1))));
    step();
    EnemyManager::SetEnemyTactics();
  }
  std::vector<ENEMYTACTIC> tactics() const {
    std::vector<ENEMYTACTIC> t;
    for (auto* x : e) t.push_back(x->enemyTactic);
    return t;
  }
  std::vector<EnemyAI*> e;
  static constexpr ENEMYTACTIC kG = ENEMYTACTIC::ENGAGE, kM = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
};

TEST_F(EnemyManagerTest, TheFirstThreeRegisteredEngageAndTheRestKeepTheirDistance) {
  five();
  ASSERT_EQ(EnemyManager::enemyList.size(), 5u);
  EXPECT_EQ(tactics(), (std::vector<ENEMYTACTIC>{kG, kG, kG, kM, kM}));
  EXPECT_EQ(EnemyManager::MaxEnemyAttacking(), 3);
}

TEST_F(EnemyManagerTest, AnEngagingEnemysDeathMovesTheNextOneUp) {
  five();
  std::vector<SceneObject*> announced;
  std::vector<bool> stillListed;
  EnemyActions::OnUnitDestroy.subscribe([&](SceneObject* u) {
    announced.push_back(u);
    bool listed = false;
    for (auto& r : EnemyManager::enemyList) listed |= r.get() == u;
    stillListed.push_back(listed);
    // The tactics were handed out before the death is announced.
    EXPECT_EQ(e[3]->enemyTactic, ENEMYTACTIC::ENGAGE);
  });
  e[1]->getComponent<HealthSystem>()->SubstractHealth(100);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0], &e[1]->object());
  EXPECT_FALSE(stillListed[0]);
  EXPECT_EQ(tactics(), (std::vector<ENEMYTACTIC>{kG, kG, kG, kG, kM}));
  // The health system repeats "Death" on a further blow at 0: nothing is announced twice.
  e[1]->getComponent<HealthSystem>()->SubstractHealth(1);
  EXPECT_EQ(announced.size(), 1u);
}

TEST_F(EnemyManagerTest, ProvokingAnEnemyEngagesItAndDemotesTheFirstOther) {
  five();
  EnemyManager::setAgressive(&e[4]->object());
  EXPECT_EQ(tactics(), (std::vector<ENEMYTACTIC>{kM, kG, kG, kM, kG}));
  // A hit on an engaging enemy changes nothing; a hit on a distant one provokes it.
  DamageObject d = blow(hero);
  e[1]->Hit(d);
  EXPECT_EQ(tactics(), (std::vector<ENEMYTACTIC>{kM, kG, kG, kM, kG}));
  e[3]->Hit(d);
  EXPECT_EQ(tactics(), (std::vector<ENEMYTACTIC>{kM, kG, kG, kG, kG}));
}

TEST_F(EnemyManagerTest, SwitchesAndTheFightersLossReachOnlyActiveListedEnemies) {
  five();
  e[2]->object().setActive(false);
  EnemyManager::DisableAllEnemyAIs();
  EXPECT_FALSE(e[0]->enableAI);
  EXPECT_TRUE(e[2]->enableAI);  // inactive: keeps its flag
  EnemyManager::EnableAllEnemyAIs();
  EXPECT_TRUE(e[0]->enableAI);
  EXPECT_EQ(EnemyManager::activeEnemies.size(), 4u);

  EnemyManager::ForceEnemyTactic(ENEMYTACTIC::STANDSTILL);
  EXPECT_EQ(e[0]->enemyTactic, ENEMYTACTIC::STANDSTILL);
  EXPECT_EQ(e[2]->enemyTactic, kG);

  EnemyManager::PlayerHasDied();
  EXPECT_TRUE(EnemyManager::enemyList.empty());
  EXPECT_FALSE(e[4]->enableAI);
  // Later deaths remove nothing and hand tactics to no one; the standing enemies stay switched off.
  e[0]->Death();
  EXPECT_EQ(e[4]->enemyTactic, ENEMYTACTIC::STANDSTILL);
  step(30);
  EXPECT_EQ(e[4]->enemyState, UNITSTATE::IDLE);
  EXPECT_FALSE(e[4]->enableAI);
}

TEST_F(EnemyManagerTest, DestroyedEntriesAreSkippedButStillCountInTheList) {
  five();
  w().destroyNow(e[0]->object());
  EnemyManager::SetEnemyTactics();
  EXPECT_EQ(EnemyManager::enemyList.size(), 5u);
  EXPECT_EQ(EnemyManager::activeEnemies.size(), 4u);
  EXPECT_EQ(e[3]->enemyTactic, kG);
  EXPECT_EQ(e[4]->enemyTactic, kM);
  EnemyManager::RemoveEnemyFromList(nullptr);  // absent: nothing removed
  EXPECT_EQ(EnemyManager::enemyList.size(), 5u);
}

}  // namespace
