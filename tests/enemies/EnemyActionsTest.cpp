// Enemy actions: idle, the pending velocity, walking with the depth offset, blocked paths, attacks,
// the hit check and random names.

#include <cmath>

#include "EnemyFixture.h"
#include "platform/content/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

using namespace kb;

namespace {

// Each test puts one enemy into a known state and calls its methods directly, so a failure points
// to that method and not to the enemy's own decisions. The frames run in standing() let the
// first-frame set-up happen before the test changes a field, so a value which that set-up reads
// has to be set before the first step or followed by another OnStart.
class EnemyActionsTest : public EnemyFixture {
 protected:
  /// One enemy 5 m from the fighter, set up and standing on the ground.
  EnemyAI& standing(Vec3 at = {5, 0, 0}) {
    ground();
    fighter();
    EnemyAI& e = enemy(at);
    e.sightDistance = 0.0f;  // never sees the fighter: driven by hand
    step(2);
    return e;
  }
};

TEST_F(EnemyActionsTest, StateListsAndDefaultsAreThoseOfTheDesign) {
  EnemyActions a;
  using S = UNITSTATE;
  // Comparing vectors checks the order as well as the content, so even moving a state within a
  // list fails here.
  EXPECT_EQ(a.NoMovementStates, (std::vector<S>{S::DEATH, S::ATTACK, S::DEFEND, S::GROUNDHIT, S::HIT, S::IDLE,
                                                S::KNOCKDOWNGROUNDED, S::STANDUP, S::PK_BePICKUP}));
  EXPECT_EQ(a.HitableStates, (std::vector<S>{S::ATTACK, S::DEFEND, S::HIT, S::IDLE, S::KICK, S::PUNCH,
                                             S::STANDUP, S::WALK, S::KNOCKDOWNGROUNDED}));
  EXPECT_EQ(a.PickableState, a.HitableStates);
  EXPECT_EQ(a.defendableStates, (std::vector<S>{S::IDLE, S::WALK, S::DEFEND}));
  EXPECT_FLOAT_EQ(a.walkSpeed, 1.95f);
  EXPECT_FLOAT_EQ(a.hitZRange, 2.0f);
  EXPECT_EQ(a.knockdownHitCount, 3);
  EXPECT_EQ(static_cast<int>(a.currentDirection), 0);
  EXPECT_TRUE(a.randomizeValues);
  EXPECT_EQ(a.SFX_Deadth, SFX_Clip::EnemyDeath);
  std::vector<std::string> names;
  EnemyActions::staticType().forEachField([&](const FieldInfo& f) { names.push_back(f.name); });
  // The indexes below pin the order of the fields too: 0 is `enabled`, 1 to 65 are the design's
  // fields and 66 is the lying box, so a field inserted in between shifts every later name.
  ASSERT_EQ(names.size(), 67u);  // the behaviour's `enabled`, the design's 65 fields and the lying box
  EXPECT_EQ(names[1], "pickupPos");
  EXPECT_EQ(names[17], "lastAttack");
  EXPECT_EQ(names[65], "defendableStates");
  EXPECT_EQ(names[66], "lyingBody");
}

TEST_F(EnemyActionsTest, FirstFrameSetUpBuildsTheHitMaskAndDefendableStates) {
  ground();
  fighter();
  EnemyAI& a = enemy({3, 0, 0});
  // Both flags must be set before the step, because the set-up reads them to build the mask and
  // the state list.
  a.canHitEnemies = true;
  a.canDefendDuringAttack = true;
  EnemyAI& b = enemy({4, 0, 0});
  step();
  const LayerTable& l = w().layers();
  EXPECT_EQ(a.HitLayerMask, (1u << l.indexOf("Player")) | (1u << l.indexOf("Enemy")));
  EXPECT_EQ(b.HitLayerMask, 1u << l.indexOf("Player"));
  // ATTACK is appended to this enemy's own list; the other enemy keeps its three default states.
  EXPECT_EQ(a.defendableStates.back(), UNITSTATE::ATTACK);
  EXPECT_EQ(b.defendableStates.size(), 3u);
  EXPECT_EQ(a.target.get(), hero);
}

TEST_F(EnemyActionsTest, NoMovementStatesHoldTheEnemyAndWalkingKeepsFalling) {
  EnemyAI& e = standing();
  e.enemyState = UNITSTATE::IDLE;
  // IDLE is one of the no-movement states, so the pending velocity becomes zero in all axes. It is
  // still flagged for the physics step, as otherwise the body would keep its old speed.
  e.Move({1, 0, 0}, 3.0f);
  EXPECT_EQ(e.fixedVelocity, Vec3(0.0f));
  EXPECT_TRUE(e.updateVelocity);
  e.enemyState = UNITSTATE::WALK;
  e.Move({1, 0, 0}, 3.0f);
  // Move only prepares a velocity, so the body still holds the old one here and the expected fall
  // can be worked out from it: the current vertical speed plus gravity over one physics step.
  float vy = e.rb->velocity().y + Physics::gravity().y * w().clock().physicsStep();
  EXPECT_FLOAT_EQ(e.fixedVelocity.x, 3.0f);
  EXPECT_FLOAT_EQ(e.fixedVelocity.y, vy);
  EXPECT_LT(e.fixedVelocity.y, 0.0f);
  // The physics step consumes it once; the last one prepared wins.
  e.SetVelocity({0.5f, 0, 0});
  e.applyPendingVelocity();
  EXPECT_FALSE(e.updateVelocity);
  EXPECT_FLOAT_EQ(e.rb->velocity().x, 0.5f);
}

// The expected depth is 0 - (0 + offset). Engaging with spread 3 and hitZRange 2, the offset is
// limited to 2 / 2 - 0.2 = 0.8, giving -0.8. With hitZRange 4 the band would allow 1.8, so the
// attack range of 1.4 limits it. With hitZRange 0.2 the limit would be negative and the offset
// becomes 0, as it does for an engaging enemy's negative spread.
TEST_F(EnemyActionsTest, WalkingLinesUpAtTheDepthOffsetOfItsTactic) {
  struct Case {
    ENEMYTACTIC tactic;
    float zSpread;
    float hitZRange;
    float expectDz;  // target z - (own z + offset), with target and enemy at z 0
  };
  // An engaging enemy's offset stays within its attack range (1.4) and 0.2 inside its attack band
  // (half of hitZRange): lined up, it can strike. Other tactics take the offset as it is.
  for (Case c : {Case{ENEMYTACTIC::ENGAGE, -1.2f, 2.0f, 0.0f},
                 Case{ENEMYTACTIC::KEEPMEDIUMDISTANCE, -1.2f, 2.0f, 1.2f},
                 Case{ENEMYTACTIC::ENGAGE, 0.5f, 2.0f, -0.5f}, Case{ENEMYTACTIC::ENGAGE, 1.2f, 2.0f, -0.8f},
                 Case{ENEMYTACTIC::ENGAGE, 3.0f, 2.0f, -0.8f}, Case{ENEMYTACTIC::ENGAGE, 3.0f, 4.0f, -1.4f},
                 Case{ENEMYTACTIC::ENGAGE, 1.0f, 0.2f, 0.0f},
                 Case{ENEMYTACTIC::KEEPMEDIUMDISTANCE, 1.2f, 2.0f, -1.2f}}) {
    SCOPED_TRACE(tacticName(c.tactic) + std::string(" ") + std::to_string(c.zSpread) + " hitZRange " +
                 std::to_string(c.hitZRange));
    resetEnemyStatics();
    // Every case gets a fresh world, so that no fighter or enemy of the previous case takes part.
    world = std::make_unique<World>(WorldConfig{1, true});
    EnemyAI& e = standing();
    e.enemyTactic = c.tactic;
    e.ZSpread = c.zSpread;
    e.hitZRange = c.hitZRange;
    e.distance = 5.0f;
    e.WalkTo(1.4f, 0.0f);
    EXPECT_EQ(e.enemyState, UNITSTATE::WALK);
    // The direction is not normalized: it is the full 5 m from the enemy at x 5 to the fighter at
    // x 0.
    EXPECT_NEAR(e.moveDirection.x, -5.0f, 1e-3f);
    EXPECT_NEAR(e.moveDirection.z, c.expectDz, 1e-3f);
    EXPECT_LT(e.fixedVelocity.x, 0.0f);
  }
}

TEST_F(EnemyActionsTest, NearerThanTheBackOffDistanceItBacksAlongXOnly) {
  EnemyAI& e = standing({1.0f, 0, 0.4f});
  e.enemyTactic = ENEMYTACTIC::KEEPMEDIUMDISTANCE;
  e.distance = 1.0f;
  // The enemy backs off when nearer than 3 - 1 = 2 m, and 1 m is nearer. Its depth differs from
  // the fighter's by 0.4, yet it must not drift along z. At 2.5 m, between 2 and 3, it holds its
  // place.
  e.WalkTo(3.0f, 1.0f);
  EXPECT_GT(e.moveDirection.x, 0.0f);
  EXPECT_EQ(e.moveDirection.z, 0.0f);
  EXPECT_NEAR(e.fixedVelocity.x, e.walkBackwardSpeed, 1e-4f);
  EXPECT_EQ(e.fixedVelocity.z, 0.0f);
  // Inside the margin band it stands.
  e.distance = 2.5f;
  e.WalkTo(3.0f, 1.0f);
  EXPECT_EQ(e.fixedVelocity.x, 0.0f);
}

TEST_F(EnemyActionsTest, AWallOrCliffAheadStopsTheWalkEvenFarAway) {
  EnemyAI& e = standing({5, 0, 0});
  e.lookaheadDistance = 0.5f;
  SceneObject& wall = spawn("Wall");
  wall.setLayer(w().layers().indexOf("Environment"));
  wall.transform().setPosition({4.3f, 1, 0});
  wall.addComponent<BoxCollider>()->size = Vec3(0.2f, 2, 4);
  step();
  // Far outside the 1.4 m it walks up to, so only the wall can be what stops it.
  e.distance = 5.0f;
  e.WalkTo(1.4f, 0.0f);
  EXPECT_TRUE(e.wallspotted);
  EXPECT_EQ(e.fixedVelocity.x, 0.0f);
  EXPECT_EQ(e.fixedVelocity.z, 0.0f);

  // Off the slab's edge: a cliff.
  w().destroyNow(wall);
  e.transform().setPosition({29.9f, 0, 0});
  // The cliff check looks ahead along the move direction, which is set by hand because no walk is
  // under way. The transforms are then synced so that the query sees the new position without a
  // step.
  e.moveDirection = {1, 0, 0};
  Physics::syncTransforms();
  EXPECT_TRUE(e.PitfallSpotted());
  e.ignoreCliffs = true;
  EXPECT_FALSE(e.PitfallSpotted());
}

TEST_F(EnemyActionsTest, WithoutACapsuleItNeverWalks) {
  EnemyAI& e = standing();
  e.capsule = nullptr;
  e.distance = 5.0f;
  EXPECT_FALSE(e.IsGrounded());
  e.WalkTo(1.4f, 0.0f);
  EXPECT_EQ(e.fixedVelocity.x, 0.0f);
}

TEST_F(EnemyActionsTest, SequentialAttacksUseOneEntryForAnimationHitAndReady) {
  EnemyAI& e = standing({1.0f, 0, 0});
  std::vector<DamageObject> list(3);
  const char* triggers[] = {"Attack1", "Attack2", "Attack3"};
  for (int i = 0; i < 3; ++i) {
    list[i].animTrigger = triggers[i];
    // The damage of 10, 11 or 12 tells which entry an attack used.
    list[i].damage = 10 + i;
    list[i].duration = 0.3f + 0.2f * i;
  }
  e.AttackList = list;
  for (int k = 0; k < 4; ++k) {
    // Set by hand, since the Ready call that would return the enemy to idle is cancelled at the
    // end of each pass.
    e.enemyState = UNITSTATE::IDLE;
    e.ATTACK();
    EXPECT_EQ(e.enemyState, UNITSTATE::ATTACK);
    EXPECT_EQ(e.lastAttack.damage, 10 + k % 3) << "attack " << k;
    EXPECT_EQ(e.lastAttack.inflictor.get(), &e.object());
    EXPECT_EQ(e.AttackCounter, (k + 1) % 3);
    EXPECT_TRUE(e.isScheduled("Ready"));
    // Ready comes after this entry's own duration.
    e.cancelScheduled();
  }
  e.enemyState = UNITSTATE::IDLE;
  // Four attacks on three entries leave the counter at 1, so this one lasts 0.3 + 0.2 = 0.5 s:
  // still attacking at 0.45 s, idle by 0.55 s.
  e.ATTACK();  // entry 1 (0.5 s)
  simulate(0.45);
  EXPECT_EQ(e.enemyState, UNITSTATE::ATTACK);
  simulate(0.1);
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
  EXPECT_EQ(e.currentDirection, DIRECTION::Right);  // the fighter is at x 0
}

TEST_F(EnemyActionsTest, AnEmptyAttackListIsReportedOnceAndNeverAttacks) {
  EnemyAI& e = standing({1.0f, 0, 0});
  e.AttackList.clear();
  e.PickRandomAttack = true;
  for (int i = 0; i < 3; ++i) e.ATTACK();
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
  EXPECT_EQ(logs.count("empty AttackList"), 1);
}

TEST_F(EnemyActionsTest, TheHitCheckStrikesWhatIsInTheBoxOnItsMask) {
  EnemyAI& e = standing({1.0f, 0, 0});
  EnemyAI& other = enemy({0.4f, 0, 0.7f}, false, "Other");
  step();
  e.ATTACK();
  e.CheckForHit();
  EXPECT_EQ(hero->getComponent<UnitState>()->currentState, UNITSTATE::PUNCH);  // stand-in: no Hit of its own
  EXPECT_EQ(other.getComponent<HealthSystem>()->CurrentHp, 20);                // enemies are not on the mask
  e.canHitEnemies = true;
  // The mask is built during set-up, so changing the flag has no effect on hits until OnStart runs
  // again.
  e.OnStart();
  e.CheckForHit();
  EXPECT_EQ(other.getComponent<HealthSystem>()->CurrentHp, 19);
  EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, 20);  // never itself
  EXPECT_GE(logs.count("Enemy Checkforhit"), 2);
}

TEST_F(EnemyActionsTest, RandomNamesComeFromTheTextAssetAndEmptyListsGiveNothing) {
  EnemyAI& e = standing();
  e.enemyNamesList = "EnemyNames/Thug";
  std::string name = e.GetRandomName();
  EXPECT_FALSE(name.empty());
  auto text = Content::of(w()).loadText("EnemyNames/Thug");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(name), std::string::npos);

  e.enemyNamesList = "";
  EXPECT_EQ(e.GetRandomName(), "");
  EXPECT_TRUE(logs.contains("no list of names was found"));
}

TEST_F(EnemyActionsTest, RandomValuesScaleWithinTheirRanges) {
  EnemyAI& e = standing();
  // With a base of 1 the result equals the random factor itself. The other bounds start from the
  // default values, 1.95 and 1.2, so they hold only if nothing has scaled those before this call.
  e.KnockdownTimeout = 1.0f;
  e.SetRandomValues();
  EXPECT_GE(e.walkSpeed, 1.95f * 0.8f);
  EXPECT_LE(e.walkSpeed, 1.95f * 1.2f);
  EXPECT_GE(e.attackInterval, 1.2f * 0.7f);
  EXPECT_LE(e.attackInterval, 1.2f * 1.5f);
  EXPECT_GE(e.KnockdownTimeout, 0.7f);
  EXPECT_LE(e.KnockdownTimeout, 1.5f);
}

TEST_F(EnemyActionsTest, FacingTurnsSmoothlyOrAtOnce) {
  EnemyAI& e = standing({3, 0, 0});
  e.TurnToDir(DIRECTION::Left);
  EXPECT_NEAR(e.transform().forward().z, 1.0f, 1e-4f);
  // One frame turns about 1/60 rad, whose cosine is about 0.9999, so the forward vector has barely
  // moved although currentDirection has already changed.
  e.rotationSpeed = 1.0f;  // rad/s: one frame turns ~1 degree
  e.LookAtTarget(hero);
  EXPECT_EQ(e.currentDirection, DIRECTION::Right);
  EXPECT_GT(e.transform().forward().z, 0.99f);
  e.TurnToDir(DIRECTION::Up);  // not a facing: unchanged
  EXPECT_GT(e.transform().forward().z, 0.99f);
}

}  // namespace
