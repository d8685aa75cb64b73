// Blows the fighter takes in the Sandbox scene: blocking, the hit threshold, the knockdown row, death
// and deadly ground.

#include <gtest/gtest.h>

#include "SandboxFixture.h"
#include "player/SandboxRules.h"

using namespace kb;

namespace {

// Checks how the fighter reacts to blows by building a DamageObject with an attacker on one side,
// handing it straight to PlayerCombat::Hit and stepping the simulation to see health, state,
// sounds and log lines. The Dummy and the Sparring object serve as attackers from screen-right and
// screen-left. The constructor lets the scene settle and then clears sounds and logs, so the
// counts in a test start at zero. Blows are spaced in game time, because the hit threshold and the
// knockdown row both depend on it.
class FighterHurt : public test::SandboxScene {
 protected:
  FighterHurt() {
    front = w().findObject("Dummy");      // screen-right of the fighter, which faces Right
    behind = w().findObject("Sparring");  // screen-left
    simulate(0.5);
    sounds.clear();
    logs.clear();
  }
  /// Runs until game time `t` (seconds after the fixture's start).
  void until(double t) { simulate(std::max(0.0, t0 + t - now())); }
  SceneObject* front = nullptr;
  SceneObject* behind = nullptr;
  // Zero point for until(): with 0.7, until(1.5) runs to game time 2.2. A time already past runs
  // nothing.
  double t0 = 0.7;
};

TEST_F(FighterHurt, ABlockStopsBlowsFromTheFrontOnlyUnlessOverriddenOrCoveringTheBack) {
  struct Case {
    bool fromFront;
    bool override_;
    bool coverBack;
    bool blocked;
  };
  // In order: from the front, from behind, from behind with the back covered, and from the front
  // with the override set.
  for (Case c : {Case{true, false, false, true}, Case{false, false, false, false},
                 Case{false, false, true, true}, Case{true, true, false, false}}) {
    // An unblocked case takes 5 health, so each case starts full again.
    health->CurrentHp = health->MaxHp;
    combat->blockAttacksFromBehind = c.coverBack;
    key("down z");
    step(3);
    ASSERT_EQ(state(), UNITSTATE::DEFEND);
    EXPECT_TRUE(bridge->animator->getBool("Defend"));
    // Cleared just before the blow, so the sound counts below belong to this case alone.
    sounds.clear();
    DamageObject d = blow(c.fromFront ? *front : *behind, 5);
    d.DefenceOverride = c.override_;
    combat->Hit(d);
    const char* what = c.fromFront ? (c.override_ ? "override from the front" : "from the front")
                                   : (c.coverBack ? "from behind, back covered" : "from behind");
    EXPECT_EQ(health->CurrentHp, c.blocked ? health->MaxHp : health->MaxHp - 5) << what;
    EXPECT_EQ(state(), c.blocked ? UNITSTATE::DEFEND : UNITSTATE::HIT) << what;
    EXPECT_EQ(soundCount("DefendHit"), c.blocked ? 1 : 0) << what;
    EXPECT_EQ(soundCount("PlayerHit"), c.blocked ? 0 : 1) << what;
    key("up z");
    // Leaves time for the hit reaction and the hit threshold to run out before the next case.
    simulate(1.0);
  }
}

// Blows come at 0, 0.1 and 0.25 s. The second must cost no health, play no sound and not add to
// the knockdown row.
TEST_F(FighterHurt, ASecondBlowWithinTheThresholdIsIgnoredEntirely) {
  DamageObject d = blow(*front, 3);
  combat->Hit(d);
  simulate(0.1);
  combat->Hit(d);
  EXPECT_EQ(health->CurrentHp, health->MaxHp - 3);
  EXPECT_EQ(soundCount("DefaultHit"), 1);
  EXPECT_EQ(combat->hitKnockDownCount, 1);
  simulate(0.15);
  combat->Hit(d);
  EXPECT_EQ(health->CurrentHp, health->MaxHp - 6) << "0.25 s later it counts";
}

// The limit runs from the previous blow, not the first. After blows at 0 and 1.5, one at 3.0 comes
// 1.5 s later and completes the row; one at 3.6 comes 2.1 s later and starts a new row.
TEST_F(FighterHurt, TheThirdBlowOfARowWithinTwoSecondsEachKnocksDown) {
  struct Case {
    double third;
    bool knockedDown;
  };
  for (Case c : {Case{3.0, true}, Case{3.6, false}}) {
    // Each case needs a fresh row, health and clock. The old world's objects go with it, so the
    // pointers used below are looked up again.
    world = std::make_unique<World>(WorldConfig{1, true});
    ASSERT_TRUE(loadScene(w(), "Sandbox"));
    step(2);
    hero = w().findWithTag("Player");
    combat = hero->getComponent<PlayerCombat>();
    unit = hero->getComponent<UnitState>();
    front = w().findObject("Dummy");
    w().findObject("Sparring")->getComponent<SandboxTarget>()->attackEvery = 0;
    // The blow times count from half a second ahead, which until(0.0) then runs through to let the
    // new scene settle.
    t0 = now() + 0.5;
    until(0.0);
    DamageObject d = blow(*front);
    for (double t : {0.0, 1.5, c.third}) {
      until(t);
      combat->Hit(d);
    }
    EXPECT_EQ(state(), c.knockedDown ? UNITSTATE::KNOCKDOWN : UNITSTATE::HIT) << "third blow at " << c.third;
    // A knockdown sets the count back to 0, while a late blow counts as the first of a new row.
    EXPECT_EQ(combat->hitKnockDownCount, c.knockedDown ? 0 : 1) << "third blow at " << c.third;
  }
}

TEST_F(FighterHurt, AKnockdownFlingsTheFighterAwayLandsSlidesAndGetsUpAfterAboutTwoSeconds) {
  const float x0 = pos().x;
  DamageObject d = blow(*front, 4);
  d.knockDown = true;  // at once, whatever the row
  combat->Hit(d);
  EXPECT_EQ(soundCount("PlayerKnockDownVoice"), 1);
  float top = 0.0f;
  // The "Drop" sound marks the landing. The condition also records the highest point on the way,
  // so the flight can be checked afterwards.
  ASSERT_TRUE(stepUntil(
      [&] {
        top = std::max(top, pos().y);
        return soundCount("Drop") == 1;
      },
      2.0));
  EXPECT_GT(top, 0.4f);
  // Screen-right is toward -x, so being flung away from the Dummy raises x.
  EXPECT_GT(pos().x, x0 + 0.5f) << "away from the attacker on screen-right";
  EXPECT_EQ(combat->currentDirection, DIRECTION::Right) << "facing the attacker";
  EXPECT_EQ(state(), UNITSTATE::KNOCKDOWN);
  // Not hittable while down.
  const int hp = health->CurrentHp;
  // By now the hit threshold has long passed, so it is the knockdown that refuses the second blow.
  simulate(0.3);
  combat->Hit(d);
  EXPECT_EQ(health->CurrentHp, hp);
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::STANDUP; }, 1.0));
  EXPECT_NEAR(body->velocity().x, 0.0f, 0.05f) << "slid to a halt";
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 1.0));
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(FighterHurt, ABlowInTheAirKnocksDownAtOnce) {
  act(INPUTACTION::JUMP);
  simulate(0.2);
  ASSERT_EQ(state(), UNITSTATE::JUMPING);
  // An ordinary blow without the knockDown flag and the first of its row, so only being in the air
  // can cause the knockdown.
  DamageObject d = blow(*behind);
  combat->Hit(d);
  EXPECT_EQ(state(), UNITSTATE::KNOCKDOWN);
  step(3);
  EXPECT_FALSE(movement->jumpInProgress) << "the knockdown ends the jump";
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 4.0));
}

TEST_F(FighterHurt, BlowsWhileLiftingAreIgnoredAndWhileCarryingAreTakenAsIfStanding) {
  DamageObject d = blow(*front, 3);
  // The states are set by hand, with nothing really lifted.
  unit->currentState = UNITSTATE::PK_PICKUP;
  combat->Hit(d);
  EXPECT_EQ(health->CurrentHp, health->MaxHp);
  unit->currentState = UNITSTATE::PK_PICKED_IDLE;
  // No time passes between the two blows, so this one counts only if the ignored one did not start
  // the hit threshold.
  combat->Hit(d);
  EXPECT_TRUE(logs.contains("Player_Hit (DamageObject) _ pickupState"));
  EXPECT_EQ(health->CurrentHp, health->MaxHp - 3);
  EXPECT_EQ(state(), UNITSTATE::HIT);
}

TEST_F(FighterHurt, ABlowThatEmptiesTheHealthKillsWithoutReactionAndStopsEverything) {
  auto* rules = w().findObject("SandboxRules")->getComponent<SandboxRules>();
  // Ten more than the health left, so the check for 0 also shows that health doesn't go negative.
  DamageObject d = blow(*front, health->CurrentHp + 10);
  combat->Hit(d);
  EXPECT_EQ(health->CurrentHp, 0);
  EXPECT_TRUE(combat->isDead);
  EXPECT_TRUE(movement->isDead);
  EXPECT_EQ(rules->gameOvers, 1);
  EXPECT_NE(state(), UNITSTATE::HIT);
  EXPECT_NE(state(), UNITSTATE::KNOCKDOWN);
  EXPECT_EQ(soundCount("PlayerDeath"), 1);
  EXPECT_EQ(soundCount("PlayerHit"), 0);
  step();
  EXPECT_TRUE(bridge->animator->getBool("Death"));
  // Dead: input does nothing, a second death message changes nothing.
  act(INPUTACTION::PUNCH);
  act(INPUTACTION::JUMP);
  key("down left");
  simulate(0.5);
  // No attack was started earlier in this test, so null means that the punch was refused.
  EXPECT_EQ(combat->lastAttack(), nullptr);
  EXPECT_FALSE(movement->jumpInProgress);
  EXPECT_NEAR(body->velocity().x, 0.0f, 0.05f);
  hero->sendMessage("Death");
  EXPECT_EQ(rules->gameOvers, 1);
}

TEST_F(FighterHurt, FallingIntoTheDeadlyPitKillsAtFullHealth) {
  auto* rules = w().findObject("SandboxRules")->getComponent<SandboxRules>();
  placeHero(Vec3(-5.5f, 0, 1.5f), DIRECTION::Right);
  ASSERT_EQ(health->CurrentHp, health->MaxHp);
  // Screen-right is toward -x, so the fighter walks from x -5.5 further out until it falls.
  key("down right");
  ASSERT_TRUE(stepUntil([&] { return combat->isDead; }, 4.0)) << "x " << pos().x << " y " << pos().y;
  EXPECT_EQ(logs.count("Player touch ground and dead"), 1);
  EXPECT_EQ(health->CurrentHp, 0);
  // Well below the floor the fighter started on, so it died in the pit and not at its edge.
  EXPECT_LT(pos().y, -1.5f);
  // The body stays on the deadly ground for another second, which must not trigger the death
  // again.
  simulate(1.0);
  EXPECT_EQ(rules->gameOvers, 1);
  EXPECT_EQ(logs.count("Player touch ground and dead"), 1) << "dead once";
  EXPECT_TRUE(movement->isGrounded) << "deadly ground counts as ground";
}

TEST_F(FighterHurt, TheSparringDummyStrikesOnlyWhenTheFighterIsInReach) {
  // Strike is called directly from the starting distance, so the reach check alone decides whether
  // it lands.
  sparring->Strike();
  EXPECT_EQ(health->CurrentHp, health->MaxHp);
  placeHero(Vec3(2.0f, 0, 0), DIRECTION::Left);
  simulate(0.5);
  sparring->Strike();
  EXPECT_EQ(health->CurrentHp, health->MaxHp - 4);
  EXPECT_TRUE(logs.contains("SandboxTarget Sparring strikes"));
}

}  // namespace

namespace {

TEST_F(FighterHurt, ABlowDuringLandingRecoveryKeepsItsHitReaction) {
  act(INPUTACTION::JUMP);
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::LAND; }, 3.0));
  DamageObject d = blow(*front);
  combat->Hit(d);
  ASSERT_EQ(state(), UNITSTATE::HIT);
  // The recovery was already running when the blow came. Its end must not put the fighter back to
  // IDLE over the newer HIT state.
  simulate(0.2);  // past the 0.1 s recovery
  EXPECT_EQ(state(), UNITSTATE::HIT) << "the hit reaction lasts its 0.4 s";
  // Now 0.5 s after the blow, past the 0.4 s reaction.
  simulate(0.3);
  EXPECT_EQ(state(), UNITSTATE::IDLE);
}

TEST_F(FighterHurt, AFighterKnockedDownWhileWalkingStandsUpWithoutAStepOfTheOldWalk) {
  key("down left");
  simulate(0.3);
  ASSERT_GT(body->velocity().x, 2.0f) << "walking";
  DamageObject d = blow(*front, 1);
  d.knockDown = true;
  combat->Hit(d);
  key("up left");  // the key is let go while the fighter is down
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 4.0));
  // Taken once the fighter is idle again, so the flight and the slide of the knockdown don't count
  // as drift.
  const Vec3 p0 = pos();
  float rise = 0.0f, speed = 0.0f;
  // Peaks are kept over 30 steps, because a leftover walk velocity could show for a single frame
  // and be gone at the end.
  for (int i = 0; i < 30; ++i) {
    step();
    rise = std::max(rise, body->velocity().y);
    speed = std::max(speed, glm::length(Vec2(body->velocity().x, body->velocity().z)));
  }
  EXPECT_LT(rise, 0.2f) << "no hop";
  EXPECT_LT(speed, 0.1f) << "the walk velocity pending from before the blow is gone";
  EXPECT_LT(std::abs(pos().x - p0.x) + std::abs(pos().z - p0.z), 0.01f);
}

}  // namespace
