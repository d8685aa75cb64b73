// The fighter's moves in the Sandbox scene: combo chains and their windows, the jump kick, ground
// attacks, the hit check and the bridge's forwarding (attacks on lying enemies: FighterInArenaTest).

#include <gtest/gtest.h>

#include "SandboxFixture.h"

using namespace kb;

namespace {

class FighterMoves : public test::SandboxScene {
 protected:
  FighterMoves() {
    simulate(1.0);                                   // past the first combo window measured from time 0
    placeHero(Vec3(-1.1f, 0, 0), DIRECTION::Right);  // the dummy is in reach, screen-right
    logs.clear();
  }
  /// Triggers of the moves that struck the dummy, in order.
  std::vector<std::string> dummyHits() const {
    std::vector<std::string> out;
    const std::string tag = "SandboxTarget Dummy hit by ";
    for (auto& l : logs.lines())
      if (l.text.rfind(tag, 0) == 0)
        out.push_back(l.text.substr(tag.size(), l.text.find(' ', tag.size()) - tag.size()));
    return out;
  }
  std::string lastMove() const { return combat->lastAttack() ? combat->lastAttack()->animTrigger : ""; }
  /// Presses `a`, then runs `seconds`.
  void press(INPUTACTION a, double seconds) {
    act(a);
    simulate(seconds);
  }
};

using Strings = std::vector<std::string>;

TEST_F(FighterMoves, QuickPunchesThatHitRunThePunchChainThenStartOverAfterItsEnd) {
  press(INPUTACTION::PUNCH, 0.1);
  EXPECT_EQ(state(), UNITSTATE::PUNCH);
  press(INPUTACTION::PUNCH, 0.3);  // queued; Punch1 ends at 0.3 s and Punch2 starts
  EXPECT_EQ(lastMove(), "Punch2");
  press(INPUTACTION::PUNCH, 0.3);  // queued; Punch3 at 0.64 s
  EXPECT_EQ(lastMove(), "Punch3");
  EXPECT_EQ(combat->attackNum, 2);
  press(INPUTACTION::PUNCH, 0.1);  // the chain has no fourth entry: ignored
  EXPECT_FALSE(combat->continuePunchCombo);
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 1.0));
  press(INPUTACTION::PUNCH, 0.4);  // inside the window, but the chain is at its end
  EXPECT_EQ(dummyHits(), (Strings{"Punch1", "Punch2", "Punch3", "Punch1"})) << logs.text();
  EXPECT_EQ(soundCount("Punch1"), 2);
  EXPECT_EQ(soundCount("Punch3"), 1);
}

TEST_F(FighterMoves, AMissEndsTheChainOnlyWhenCombosContinueOnHits) {
  for (bool onHit : {true, false}) {
    placeHero(Vec3(0.5f, 0, 0), DIRECTION::Left);  // nothing in reach toward +x
    combat->comboContinueOnHit = onHit;
    simulate(1.5);
    press(INPUTACTION::PUNCH, 0.1);
    press(INPUTACTION::PUNCH, 0.3);  // queued; the first punch ends after 0.3 s having hit nothing
    EXPECT_FALSE(combat->targetHit);
    EXPECT_EQ(lastMove(), onHit ? "Punch1" : "Punch2") << "comboContinueOnHit " << onHit;
    if (onHit) {
      EXPECT_EQ(state(), UNITSTATE::IDLE);
      press(INPUTACTION::PUNCH, 0.05);  // within the window, yet the chain starts again
      EXPECT_EQ(lastMove(), "Punch1");
    }
    simulate(1.5);
  }
}

TEST_F(FighterMoves, ChangingTheKindOfInputRestartsTheChainOnlyWhenAsked) {
  struct Case {
    bool reset;
    INPUTACTION between;
    const char* second;
  };
  for (Case c : {Case{false, INPUTACTION::NONE, "Punch2"}, Case{true, INPUTACTION::NONE, "Punch1"},
                 Case{true, INPUTACTION::DEFEND, "Punch1"}, Case{true, INPUTACTION::PUNCH, "Punch2"}}) {
    combat->resetComboChainOnChangeCombo = c.reset;
    simulate(1.5);
    press(INPUTACTION::PUNCH, 0.35);  // hits, ends, no continuation queued
    ASSERT_EQ(state(), UNITSTATE::IDLE);
    if (c.between != INPUTACTION::PUNCH) act(c.between);
    press(INPUTACTION::PUNCH, 0.05);  // inside the window of the first
    EXPECT_EQ(lastMove(), c.second) << "reset " << c.reset << " between " << static_cast<int>(c.between);
    simulate(1.0);
  }
}

TEST_F(FighterMoves, KicksChainTooAndAPunchDuringAKickDoesNothing) {
  press(INPUTACTION::KICK, 0.1);
  EXPECT_EQ(state(), UNITSTATE::KICK);
  press(INPUTACTION::PUNCH, 0.05);
  EXPECT_EQ(lastMove(), "Kick1");
  EXPECT_FALSE(combat->continuePunchCombo);
  press(INPUTACTION::KICK, 0.4);  // queued; Kick2 after 0.42 s
  EXPECT_EQ(lastMove(), "Kick2");
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 1.0));
  EXPECT_EQ(dummyHits(), (Strings{"Kick1", "Kick2"})) << logs.text();
}

TEST_F(FighterMoves, AJumpKickStrikesEachObjectOnceAJump) {
  for (int jump = 1; jump <= 2; ++jump) {
    placeHero(Vec3(-1.1f, 0, 0), DIRECTION::Right);
    act(INPUTACTION::JUMP);
    simulate(0.1);
    act(INPUTACTION::PUNCH);  // a punch in the air is the jump kick
    EXPECT_EQ(state(), UNITSTATE::JUMPKICK);
    EXPECT_EQ(lastMove(), "JumpKick");
    step(2);
    EXPECT_TRUE(bridge->animator->getBool("JumpKickActive"));
    act(INPUTACTION::KICK);  // JUMPKICK is no attack state: one kick a jump
    ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 3.0));
    EXPECT_FALSE(bridge->animator->getBool("JumpKickActive"));
    EXPECT_EQ(dummy->hitsTaken, jump) << "jump " << jump << "\n" << logs.text();
  }
  EXPECT_EQ(dummyHits(), (Strings{"JumpKick", "JumpKick"}));
}

TEST_F(FighterMoves, AKickOrPunchRightAfterTheJumpStartsIsAJumpKickAndTheJumpGoesOn) {
  // The ground flag lags the take-off by a few frames. While the body is still on the ground the
  // jump kick must not stop it; once it is up, the jump kick's stop takes the rise as at any height.
  for (INPUTACTION a : {INPUTACTION::KICK, INPUTACTION::PUNCH}) {
    for (int frames = 0; frames < 3; ++frames) {
      SCOPED_TRACE(std::string(a == INPUTACTION::KICK ? "kick" : "punch") + " after " +
                   std::to_string(frames));
      placeHero(Vec3(0.5f, 0, 0), DIRECTION::Left);  // nothing in reach
      simulate(1.0);
      act(INPUTACTION::JUMP);
      step(frames);
      const bool bodyOnGround = movement->IsGrounded();
      act(a);
      EXPECT_EQ(state(), UNITSTATE::JUMPKICK) << "never a move on the ground";
      float top = 0.0f;
      ASSERT_TRUE(stepUntil(
          [&] {
            top = std::max(top, pos().y);
            return state() == UNITSTATE::IDLE;
          },
          3.0));
      if (frames < 2) {
        EXPECT_TRUE(bodyOnGround);
      }
      if (bodyOnGround) {
        EXPECT_GT(top, 0.5f) << "the jump was not lost";
      }
    }
  }
}

TEST_F(FighterMoves, TheHitCheckStrikesWhatTheBoxHoldsAndForgetsAHitWhenItIsEmpty) {
  press(INPUTACTION::PUNCH, 0.2);
  EXPECT_TRUE(combat->targetHit);
  EXPECT_EQ(dummy->hitsTaken, 1);
  EXPECT_EQ(logs.count("Player Checkforhit"), 1);
  // Facing away the box is empty: the hit flag is cleared.
  placeHero(Vec3(0.5f, 0, 0), DIRECTION::Left);
  combat->lastAttackDirection = DIRECTION::Left;
  bridge->Check4Hit();  // forwarded to the fighter
  EXPECT_FALSE(combat->targetHit);
  EXPECT_EQ(logs.count("Player Checkforhit"), 2);
  // Objects on "DestroyableObject" are struck too.
  placeHero(Vec3(-3.6f, 0, 1.2f), DIRECTION::Right);
  simulate(1.0);
  press(INPUTACTION::KICK, 0.3);
  EXPECT_EQ(barrel->hitsTaken, 1) << logs.text();
  EXPECT_EQ(barrel->lastMove, "Kick1");
}

TEST_F(FighterMoves, TheBridgesReadyEventEndsTheMove) {
  act(INPUTACTION::PUNCH);
  step();
  bridge->Ready();  // an animation state reporting its end
  EXPECT_EQ(state(), UNITSTATE::IDLE);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();
}

}  // namespace
