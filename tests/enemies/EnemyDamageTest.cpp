// An enemy being hit: the fighter-state selection, blocks by chance, hit reactions, knockdowns,
// ground hits and death.

#include <algorithm>
#include <functional>
#include <memory>

#include "EnemyFixture.h"
#include "platform/anim/Animator.h"
#include "platform/content/Content.h"
#include "platform/physics/RigidBody.h"

using namespace kb;

namespace {

class EnemyDamageTest : public EnemyFixture {
 protected:
  EnemyAI& target(bool withGfx = false) {
    ground();
    fighter({-1.0f, 0, 0});
    EnemyAI& e = enemy({0.5f, 0, 0}, withGfx);
    e.sightDistance = 0.0f;  // never sees the fighter: driven by hand
    e.KnockdownTimeout = 0.5f;
    step(3);
    return e;
  }
  // Taking the record by value leaves the caller's copy untouched, so one record can serve for
  // several blows.
  void hitWith(EnemyAI& e, DamageObject d) { e.Hit(d); }
  /// Runs until the enemy lies on the ground (at most `seconds`).
  bool untilGrounded(EnemyAI& e, double seconds = 3.0) {
    // A second counts as 60 frames, so the default limit is 180 steps. The state is tested before
    // stepping, so an enemy already lying costs no frame.
    for (int i = 0; i < seconds * 60; ++i) {
      if (e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED) return true;
      step();
    }
    return false;
  }
};

TEST_F(EnemyDamageTest, TheRecordAndTheFightersStateSelectTheKindOfHit) {
  EnemyAI& e = target();
  // Carried (the fighter has just let go): a hit only draws the cry.
  fighterState->currentState = UNITSTATE::IDLE;
  e.enemyState = UNITSTATE::PK_BePICKUP;
  hitWith(e, blow(hero, 5));
  EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, 20);
  EXPECT_EQ(e.enemyState, UNITSTATE::PK_BePICKUP);
  EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "Player_Ahh") != sounds.end());
  e.enemyState = UNITSTATE::IDLE;
  // Any other blow is an ordinary one, whatever the fighter is doing when it lands (a bullet in flight,
  // another enemy's blow): idle, lifting (it is not the fighter's lift move) or kicking.
  int hp = 20;
  for (UNITSTATE s : {UNITSTATE::IDLE, UNITSTATE::PK_PICKUP, UNITSTATE::KICK}) {
    SCOPED_TRACE(stateName(s));
    fighterState->currentState = s;
    e.enemyState = UNITSTATE::IDLE;
    e._knockdownCount = 0;
    hitWith(e, blow(hero, 5));
    hp -= 5;
    EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, hp);
    EXPECT_EQ(e.enemyState, UNITSTATE::HIT);
  }
  e.target = nullptr;  // no target: ignored
  hitWith(e, blow(hero, 5));
  EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, hp);
}

TEST_F(EnemyDamageTest, BlockChanceZeroNeverHundredAlwaysOverrideNever) {
  struct Case {
    float chance;
    bool override;
    bool blocked;
  };
  for (Case c : {Case{0, false, false}, Case{100, false, true}, Case{100, true, false}}) {
    SCOPED_TRACE(std::to_string(c.chance) + (c.override ? " override" : ""));
    resetEnemyStatics();
    world = std::make_unique<World>(WorldConfig{7, true});
    EnemyAI& e = target();
    e.defendChance = c.chance;
    int blocks = 0;
    for (int i = 0; i < 20; ++i) {
      // Each round starts afresh. Otherwise the third unblocked blow would knock the enemy down,
      // later blows would meet a state that takes no hits, and twenty points of damage would use
      // up its 20 health.
      e.enemyState = UNITSTATE::IDLE;
      e.getComponent<HealthSystem>()->CurrentHp = 20;
      e._knockdownCount = 0;
      DamageObject d = blow(hero, 1);
      d.DefenceOverride = c.override;
      hitWith(e, d);
      if (e.enemyState == UNITSTATE::DEFEND) {
        ++blocks;
        EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, 20);
        EXPECT_EQ(e._knockdownCount, 0);
      }
    }
    // At 0 and 100 the chance leaves nothing to luck, so the count must be exact whatever the
    // world's random numbers are.
    EXPECT_EQ(blocks, c.blocked ? 20 : 0);
  }
}

TEST_F(EnemyDamageTest, TheThirdBlowKnocksDownAndTheCountRestarts) {
  EnemyAI& e = target();
  for (int i = 1; i <= 2; ++i) {
    hitWith(e, blow(hero));
    EXPECT_EQ(e.enemyState, UNITSTATE::HIT) << "blow " << i;
    EXPECT_EQ(e._knockdownCount, i);
    EXPECT_TRUE(e.isScheduled("Ready"));
  }
  hitWith(e, blow(hero));
  EXPECT_EQ(e.enemyState, UNITSTATE::KNOCKDOWN);
  EXPECT_EQ(e._knockdownCount, 0);
  // The second blow had scheduled a Ready. Left pending, it would put the enemy back to IDLE in
  // the middle of its flight.
  EXPECT_FALSE(e.isScheduled("Ready"));
  // Launched away from the fighter (who is at -x), it lands and lies, then stands up and is ready.
  step(3);
  EXPECT_GT(e.rb->velocity().x, 0.0f);
  ASSERT_TRUE(untilGrounded(e));
  // It flies backwards: the body moves toward +x while it keeps facing the fighter at -x.
  EXPECT_EQ(e.currentDirection, DIRECTION::Right);
  // It started at x 0.5, so this asks for at least 0.1 m of real travel.
  EXPECT_GT(e.transform().position().x, 0.6f);
  simulate(1.2);  // slide-out and KnockdownTimeout 0.5
  EXPECT_EQ(e.enemyState, UNITSTATE::STANDUP);
  simulate(e.standUpTime + 0.05);
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
  EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "Drop") != sounds.end());
}

TEST_F(EnemyDamageTest, AKnockDownRecordKnocksDownAtOnceAndKeepsTheCount) {
  EnemyAI& e = target();
  hitWith(e, blow(hero));
  DamageObject d = blow(hero);
  d.knockDown = true;
  hitWith(e, d);
  EXPECT_EQ(e.enemyState, UNITSTATE::KNOCKDOWN);
  // One from the plain blow and one from this one. Only reaching the hit count restarts it, not a
  // knockdown that the record itself demands.
  EXPECT_EQ(e._knockdownCount, 2);
  // While flying it takes no hit.
  hitWith(e, blow(hero, 5));
  // 20 - 1 - 1 = 18: the blow of 5 was refused.
  EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, 18);
}

TEST_F(EnemyDamageTest, ALyingEnemyTakesOnlyGroundAttacks) {
  EnemyAI& e = target();
  DamageObject kd = blow(hero);
  kd.knockDown = true;
  hitWith(e, kd);
  ASSERT_TRUE(untilGrounded(e));
  // Taken after the knockdown, which itself cost health and counted as a hit, so the checks below
  // see only what the blows on the lying enemy change.
  const int hp = e.getComponent<HealthSystem>()->CurrentHp;
  const int count = e._knockdownCount;
  hitWith(e, blow(hero, 3));
  EXPECT_EQ(e.enemyState, UNITSTATE::KNOCKDOWNGROUNDED);
  EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, hp);
  DamageObject ground = blow(hero, 3);
  ground.isGroundAttack = true;
  hitWith(e, ground);
  EXPECT_EQ(e.enemyState, UNITSTATE::GROUNDHIT);
  EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, hp - 3);
  EXPECT_EQ(e._knockdownCount, count);
  EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "EnemyGroundPunchHit") != sounds.end());
  hitWith(e, ground);  // GROUNDHIT is not hittable
  EXPECT_EQ(e.getComponent<HealthSystem>()->CurrentHp, hp - 3);
  // Counted from the ground hit: the lying time, the standing up and 0.1 s to spare must be enough
  // to reach IDLE.
  simulate(e.KnockdownTimeout + e.standUpTime + 0.1);
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
}

TEST_F(EnemyDamageTest, DeathWhileLyingPlaysTheGroundHitAndTheBodyFlickersAway) {
  // The graphics child is needed here because the test reads triggers off its Animator.
  EnemyAI& e = target(true);
  DamageObject kd = blow(hero);
  kd.knockDown = true;
  hitWith(e, kd);
  ASSERT_TRUE(untilGrounded(e));
  Animator* anim = animatorOf(e);
  ASSERT_NE(anim, nullptr);
  int deaths = 0;
  // The handler refers to a local of this test. The event is static, so the fixture clears it on
  // teardown to keep the handler from reaching a later test.
  EnemyActions::OnUnitDestroy.subscribe([&](SceneObject*) { ++deaths; });
  DamageObject ground = blow(hero, 50);
  ground.isGroundAttack = true;
  hitWith(e, ground);
  EXPECT_TRUE(e.isDead);
  EXPECT_EQ(e.enemyState, UNITSTATE::DEATH);
  // An enemy that already lies has no fall left to play, so the ground hit replaces the Death
  // trigger, while `isDead` is set in the animator as well.
  EXPECT_TRUE(anim->isTriggerSet("GroundHit"));
  EXPECT_FALSE(anim->isTriggerSet("Death"));
  EXPECT_TRUE(anim->getBool("isDead"));
  EXPECT_EQ(e.object().layer(), w().layers().indexOf("Default"));
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "EnemyDeath") != sounds.end());
  // Dead stays dead: the disabled AI's idle calls and the ground hit's late Ready change nothing.
  Ref<SceneObject> body(&e.object());
  simulate(1.8);
  // Only 1.8 s of the 2 s delay have passed, so the body must still be there.
  ASSERT_TRUE(body);
  EXPECT_EQ(e.enemyState, UNITSTATE::DEATH);
  simulate(0.6);  // 2 s delay + 2 s of flicker: gone (no renderers here: at once after the delay)
  // The Ref turns false once its object is destroyed. From here on `e` refers to a destroyed
  // component and must not be used.
  EXPECT_FALSE(body);
  EXPECT_EQ(deaths, 1);
}

TEST_F(EnemyDamageTest, ALethalBlowPlaysItsEffectsButNoReaction) {
  EnemyAI& e = target();
  // 25 exceeds the full health of 20, so this first blow already kills.
  DamageObject d = blow(hero, 25);
  d.hitSFX = "HeavyHit";
  hitWith(e, d);
  EXPECT_EQ(e.enemyState, UNITSTATE::DEATH);
  // Death is settled before the reaction: the blow is not counted and no Ready is scheduled, which
  // could otherwise bring a dead enemy back to IDLE.
  EXPECT_EQ(e._knockdownCount, 0);
  EXPECT_FALSE(e.isScheduled("Ready"));
  EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "HeavyHit") != sounds.end());
  EXPECT_TRUE(EnemyManager::enemyList.empty());
}

TEST_F(EnemyDamageTest, AHitCancelsThePendingReadyAndDelaysTheNextAttack) {
  EnemyAI& e = target();
  e.ATTACK();
  EXPECT_TRUE(e.isScheduled("Ready"));
  // The attack lasts 0.5 s, so its Ready is still 0.3 s away when the blow arrives.
  simulate(0.2);
  hitWith(e, blow(hero));
  EXPECT_EQ(e.enemyState, UNITSTATE::HIT);
  // The hit moves the time of the last attack to now, so the attack interval starts over.
  EXPECT_NEAR(e.lastAttackTime, w().clock().gameTime(), 1e-4);
  simulate(e.hitRecoveryTime + 0.05);
  EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
}

}  // namespace

// The real enemy template, blocking: the end of its defend animation ends the block; a blow that
// breaks the block gets its whole reaction.
class TemplateEnemyBlock : public EnemyFixture {
 protected:
  EnemyAI& thug() {
    ground();
    fighter({-1.0f, 0, 0});
    SceneObject* o = Content::of(w()).instantiate("Enemies/Thug");
    EXPECT_NE(o, nullptr);
    o->transform().setPosition({0.5f, 0, 0});
    EnemyAI& e = *o->getComponent<EnemyAI>();
    step(3);
    e.sightDistance = 0.0f;  // never sees the fighter: driven by hand
    // The three frames above ran with the template's own sight distance and may have spotted the
    // fighter. Shortening the sight alone would not take that back.
    e.targetSpotted = false;
    e.defendChance = 100.0f;
    return e;
  }
  /// Game seconds until `done` (at most `limit`), or `limit` + 1.
  double secondsUntil(const std::function<bool()>& done, double limit) {
    const double start = w().clock().gameTime();
    while (w().clock().gameTime() - start <= limit) {
      if (done()) return w().clock().gameTime() - start;
      step();
    }
    // A value beyond the limit makes a timeout fail the callers' upper bounds: with a limit of 3
    // it returns 4.
    return limit + 1.0;
  }
};

TEST_F(TemplateEnemyBlock, TheBlockEndsWithItsAnimationWithoutAnotherBlow) {
  EnemyAI& e = thug();
  {
    DamageObject first = blow(hero);
    e.Hit(first);
  }
  ASSERT_EQ(e.enemyState, UNITSTATE::DEFEND);
  EXPECT_LT(secondsUntil([&] { return e.enemyState == UNITSTATE::IDLE; }, 3.0), 1.5);
}

TEST_F(TemplateEnemyBlock, ABlowThatBreaksTheBlockIsNotCutShortByTheBlocksEnd) {
  struct Case {
    const char* name;
    bool knockDown;
  };
  for (Case c : {Case{"hit", false}, Case{"knockdown", true}}) {
    SCOPED_TRACE(c.name);
    resetEnemyStatics();
    world = std::make_unique<World>(WorldConfig{3, true});
    EnemyAI& e = thug();
    {
      DamageObject first = blow(hero);
      e.Hit(first);
    }
    ASSERT_EQ(e.enemyState, UNITSTATE::DEFEND);
    step(2);  // the defend animation is under way
    // The second blow must get through, so the chance that made the first block certain is taken
    // away.
    e.defendChance = 0.0f;
    DamageObject d = blow(hero);
    d.knockDown = c.knockDown;
    e.Hit(d);
    const UNITSTATE reaction = c.knockDown ? UNITSTATE::KNOCKDOWN : UNITSTATE::HIT;
    ASSERT_EQ(e.enemyState, reaction);
    if (c.knockDown) {
      // The flight and the lying last; the enemy never stands in between.
      EXPECT_LT(secondsUntil([&] { return e.enemyState != UNITSTATE::KNOCKDOWN; }, 3.0), 3.0);
      // The first state after the flight must be lying. An IDLE here would mean that the block's
      // end had cut the knockdown short.
      EXPECT_EQ(e.enemyState, UNITSTATE::KNOCKDOWNGROUNDED);
    } else {
      // Timed from the blow itself. If the defend animation's end still took effect, the enemy
      // would leave HIT before its recovery time was over.
      const double held = secondsUntil([&] { return e.enemyState != UNITSTATE::HIT; }, 3.0);
      EXPECT_NEAR(held, e.hitRecoveryTime, 0.05) << "the hit reaction lasts its recovery time";
      EXPECT_EQ(e.enemyState, UNITSTATE::IDLE);
    }
  }
}
