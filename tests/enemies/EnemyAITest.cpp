// The decision loop: range bands, depth spread, the attack interval, the choice by tactic, the sight
// latch and the run-out fix.

#include <cmath>

#include "EnemyFixture.h"
#include "platform/physics/RigidBody.h"

using namespace kb;

namespace {

class EnemyAITest : public EnemyFixture {};

TEST_F(EnemyAITest, RangeBandsFollowTheDesignsOrderOfTests) {
  ground();
  fighter({0, 0, 0});
  EnemyAI& e = enemy({5, 0, 0});
  // The enemy needs a step to pick up its target; without one GetDistanceToTarget answers
  // FARRANGE, as the end of this test shows.
  step();
  struct Case {
    float dx, dz;
    RANGE want;
  };
  // The attack band is judged per axis, not by straight distance: (1.4, 0.99) is 1.71 m away and
  // in range, while (1.0, 1.0) is only 1.41 m away and is not, because the depth must stay below
  // 1.
  const Case cases[] = {
      {1.0f, 0.5f, RANGE::ATTACKRANGE}, {1.4f, 0.99f, RANGE::ATTACKRANGE}, {1.0f, 1.0f, RANGE::CLOSERANGE},
      {1.0f, 1.5f, RANGE::CLOSERANGE},  {2.5f, 0.0f, RANGE::CLOSERANGE},   {3.5f, 1.0f, RANGE::MIDRANGE},
      {4.5f, 0.0f, RANGE::FARRANGE},    {3.2f, 3.3f, RANGE::FARRANGE},
  };
  for (const Case& c : cases) {
    // The fighter stands at the origin, so the position equals the offset. No step runs between
    // placing and measuring, so neither the AI nor physics can shift the enemy. The call also
    // stores the distance read below.
    e.transform().setPosition({c.dx, 0, c.dz});
    EXPECT_EQ(e.GetDistanceToTarget(), c.want) << c.dx << ", " << c.dz;
    EXPECT_NEAR(e.distance, std::hypot(c.dx, c.dz), 1e-3f);
  }
  // closeRangeDistance at or above midRangeDistance opens the odd far band.
  e.closeRangeDistance = 4.0f;
  // An x offset of 3.5 gave MIDRANGE in the table above; raising the close limit to 4.0 turns it
  // into FARRANGE.
  e.transform().setPosition({3.5f, 0, 0});
  EXPECT_EQ(e.GetDistanceToTarget(), RANGE::FARRANGE);
  e.target = nullptr;
  EXPECT_EQ(e.GetDistanceToTarget(), RANGE::FARRANGE);
}

TEST_F(EnemyAITest, EnemiesRegisteredTogetherSpreadAroundZero) {
  ground();
  fighter();
  EnemyAI& a = enemy({4, 0, 0});
  EnemyAI& b = enemy({5, 0, 2});
  EnemyAI& c = enemy({6, 0, -2});
  step();
  // After the first step ZSpread still holds the enemy's index in the list; the scheduled
  // SetZSpread turns it into a depth offset a moment later.
  EXPECT_EQ(a.ZSpread, 0.0f);
  EXPECT_EQ(c.ZSpread, 2.0f);
  simulate(0.15);
  // Indexes are centred on the middle of the list and scaled: the first of three gives 2 * (0 - 1)
  // * 0.6 = -1.2, and the middle one gives 0.
  EXPECT_NEAR(a.ZSpread, -1.2f, 1e-4f);
  EXPECT_NEAR(b.ZSpread, 0.0f, 1e-4f);
  // 1.2 is below attackRangeDistance (1.4) and stays.
  EXPECT_NEAR(c.ZSpread, 1.2f, 1e-4f);
}

TEST_F(EnemyAITest, ASpreadBeyondTheAttackRangeIsCappedAndAnEarlyHitKeepsTheListPosition) {
  ground();
  fighter();
  std::vector<EnemyAI*> e;
  for (int i = 0; i < 4; ++i) e.push_back(&enemy({4.0f + i, 0, 0}));
  step();
  DamageObject d = blow(hero);
  e[1]->enableAI = false;
  e[1]->Hit(d);  // cancels its scheduled SetZSpread
  simulate(0.15);
  // The first of four gives 2 * (0 - 1.5) * 0.6 = -1.8. The enemy that was hit still counts
  // towards the middle, and the cap checked below is not expected on the negative side.
  EXPECT_NEAR(e[0]->ZSpread, 2.0f * ((0 - 1.5f) * 0.6f), 1e-4f);
  EXPECT_EQ(e[1]->ZSpread, 1.0f);
  EXPECT_NEAR(e[3]->ZSpread, 1.4f - 0.1f, 1e-4f);  // 1.8 capped
}

TEST_F(EnemyAITest, AnAttackNeedsStrictlyMoreThanTheIntervalSinceTheLast) {
  ground();
  fighter({0, 0, 0});
  EnemyAI& e = enemy({1.0f, 0, 0});
  e.attackInterval = 0.5f;
  step();
  e.targetSpotted = true;
  // Starts the interval now, so the wait measured below is a full one.
  e.lastAttackTime = static_cast<float>(w().clock().gameTime());
  e.range = RANGE::ATTACKRANGE;
  int attacks = 0;
  const float start = e.lastAttackTime;
  float firstAttack = -1;
  for (int i = 0; i < 60 && attacks == 0; ++i) {
    step();
    if (e.enemyState == UNITSTATE::ATTACK) {
      ++attacks;
      // Taken from the enemy's own time stamp, the value the interval is measured against, not
      // from the loop counter.
      firstAttack = e.lastAttackTime;
    }
  }
  ASSERT_EQ(attacks, 1);
  EXPECT_GT(firstAttack - start, 0.5f);
  // At 60 steps a second the attack must come within two frames of the interval's end.
  EXPECT_LT(firstAttack - start, 0.5f + 2.0f / 60.0f);
}

TEST_F(EnemyAITest, ChoicesByTacticInAndOutOfTheAttackBand) {
  ground();
  fighter({0, 0, 0});
  EnemyAI& e = enemy({1.0f, 0, 0});
  // With the AI off, steps make no choices of their own; each choice below comes from a direct
  // call to AI() with range, tactic and cliff set by hand.
  e.enableAI = false;
  step();
  e.targetSpotted = true;
  // Far enough back that the attack interval does not hold up the first choice.
  e.lastAttackTime = -10;
  e.GetDistanceToTarget();
  // A keep-distance enemy that finds the target in its band attacks.
  e.range = RANGE::ATTACKRANGE;
  e.enemyTactic = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
  e.AI();
  EXPECT_EQ(e.enemyState, UNITSTATE::ATTACK);
  // An engaging enemy in its band with a cliff ahead requests nothing.
  e.cancelScheduled();
  // Clears the attack left by the previous choice, and updateVelocity is lowered below, so that
  // any request made by the next call would show.
  e.enemyState = UNITSTATE::IDLE;
  e.enemyTactic = ENEMYTACTIC::ENGAGE;
  e.cliffSpotted = true;
  e.updateVelocity = false;
  e.AI();
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
  EXPECT_FALSE(e.updateVelocity);
  // A keep-medium one with the cliff walks to its distance (here: backs off).
  e.enemyTactic = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
  e.AI();
  EXPECT_EQ(e.enemyState, UNITSTATE::WALK);
  // Stand-still idles.
  e.range = RANGE::FARRANGE;
  // The state is still WALK from the choice before, so IDLE here proves a real change.
  e.enemyTactic = ENEMYTACTIC::STANDSTILL;
  e.AI();
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
}

TEST_F(EnemyAITest, MediumKeepersSettleBetweenTheirDistanceAndTheMargin) {
  ground();
  fighter({0, 0, 0});
  EnemyAI& e = enemy({7.0f, 0, 0});
  step();
  e.enemyTactic = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
  simulate(5.0);
  EXPECT_GE(e.distance, e.midRangeDistance - e.RangeMarging - 0.1f);
  EXPECT_LE(e.distance, e.midRangeDistance + 0.1f);
  EXPECT_TRUE(e.targetSpotted);
  // Pushed in close, it backs off to the band again.
  e.transform().setPosition({1.2f, 0, 2.0f});
  // It was put about 2.3 m away, and only the lower bound is checked afterwards: what matters is
  // that it backed off.
  simulate(3.0);
  EXPECT_GE(e.distance, e.midRangeDistance - e.RangeMarging - 0.1f);
}

TEST_F(EnemyAITest, TheTargetIsSeenOnlyWithinSightAndThenForGood) {
  ground();
  fighter({0, 0, 0});
  EnemyAI& e = enemy({12.0f, 0, 0});
  step(10);
  EXPECT_FALSE(e.targetSpotted);
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
  // Sight ends somewhere between 9 and 12 m. At 20 m the enemy is well outside it again, yet it
  // keeps the target and walks after it.
  e.transform().setPosition({9.0f, 0, 0});
  step(2);
  EXPECT_TRUE(e.targetSpotted);
  e.transform().setPosition({20.0f, 0, 0});
  step(2);
  EXPECT_TRUE(e.targetSpotted);
  EXPECT_EQ(e.enemyState, UNITSTATE::WALK);
}

TEST_F(EnemyAITest, NoFighterOrAIOffMeansIdle) {
  ground();
  EnemyAI& e = enemy({3.0f, 0, 0});
  step(3);
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
  // The fighter arrives after the enemy has already run without a target, so the enemy must go on
  // looking for one in later steps.
  fighter({0, 0, 0});
  step(3);
  EXPECT_EQ(e.target.get(), hero);
  e.enableAI = false;
  // Set by hand so that the IDLE below can only come from the step taken with the AI off.
  e.enemyState = UNITSTATE::WALK;
  step();
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
}

TEST_F(EnemyAITest, AFallingEnemyFarOutOfTheLevelDiesWithoutAHealthMessage) {
  fighter({0, 0, 0});
  // No ground is laid in this test, and the enemy starts far to the side and below zero height.
  EnemyAI& e = enemy({3000.0f, -10.0f, 0});
  int deaths = 0;
  EnemyActions::OnUnitDestroy.subscribe([&](SceneObject*) { ++deaths; });
  step(5);
  EXPECT_TRUE(e.isDead);
  EXPECT_EQ(deaths, 1);
  // Health is still full, so the death did not come from damage, yet it is announced exactly once.
  EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, 20);
}

}  // namespace
