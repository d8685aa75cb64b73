// The fighter's movement in the Sandbox scene: walking, turning, walls, the camera's view, jumps.

#include <gtest/gtest.h>

#include "SandboxFixture.h"
#include "camera/CameraFollow.h"

using namespace kb;

namespace {

using Fighter = test::SandboxScene;

TEST_F(Fighter, TheHeroTemplateIsLaidOutAndStartsStandingOnTheStreet) {
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->name(), "Hero");
  EXPECT_EQ(hero->layer(), w().layers().indexOf("Player"));
  ASSERT_TRUE(combat && movement && unit && health && body && bridge);
  EXPECT_TRUE(bridge->isplayer);
  EXPECT_EQ(bridge->object().name(), "Model");
  EXPECT_NE(bridge->animator.get(), nullptr);
  EXPECT_NE(hero->findChild("BlobShadow"), nullptr);
  ASSERT_NE(combat->weaponBone.get(), nullptr);
  EXPECT_EQ(combat->weaponBone->name(), "WeaponBone");
  EXPECT_EQ(PlayerCombat::instance.get(), combat);
  EXPECT_EQ(combat->PunchCombo.size(), 3u);
  EXPECT_EQ(combat->KickCombo.size(), 2u);
  EXPECT_EQ(combat->HitLayerMask, (1u << 8) | (1u << 10));
  EXPECT_EQ(combat->HitableStates.back(), UNITSTATE::JUMPKICK) << "the jump states are hittable by default";
  EXPECT_EQ(state(), UNITSTATE::IDLE);
  EXPECT_TRUE(movement->isGrounded);
  EXPECT_TRUE(combat->IsGrounded());
  EXPECT_TRUE(combat->isGrounded) << "copied from the controller";
  EXPECT_NEAR(pos().y, 0.0f, 0.05f);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(Fighter, WalksAtFullSpeedAlongBothAxesAndTurnsTowardTheInput) {
  struct Case {
    const char* keys;
    Vec3 velocity;  // world m/s
    DIRECTION facing;
  };
  // Screen-right is world -x; up the screen is away from the camera (-z).
  const Case cases[] = {
      {"left", Vec3(3, 0, 0), DIRECTION::Left},
      {"right", Vec3(-3, 0, 0), DIRECTION::Right},
      {"up", Vec3(0, 0, -1.5f), DIRECTION::Right},
      {"down", Vec3(0, 0, 1.5f), DIRECTION::Right},
  };
  for (const Case& c : cases) {
    placeHero(Vec3(0.5f, 0, 0), DIRECTION::Right);
    key(std::string("down ") + c.keys);
    step(30);
    const Vec3 v = body->velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 0.05f) << c.keys;
    EXPECT_NEAR(v.z, c.velocity.z, 0.05f) << c.keys;
    // The block check resets a walking fighter to IDLE every frame; movement sets WALK again.
    EXPECT_NEAR(bridge->animator->getFloat("MovementSpeed"), glm::length(c.velocity), 0.1f) << c.keys;
    EXPECT_EQ(movement->currentDirection, c.facing) << c.keys;
    EXPECT_EQ(combat->currentDirection, c.facing) << c.keys;
    const float yaw = glm::degrees(glm::angle(hero->transform().rotation()));
    EXPECT_NEAR(yaw, c.facing == DIRECTION::Left ? 180.0f : 0.0f, 1.0f) << c.keys << ": turned all the way";
    key(std::string("up ") + c.keys);
    step(3);
    EXPECT_EQ(state(), UNITSTATE::IDLE) << c.keys;
    EXPECT_NEAR(glm::length(Vec2(body->velocity().x, body->velocity().z)), 0.0f, 0.05f) << c.keys;
  }
}

TEST_F(Fighter, AHalfTurnOnTheGroundTakesAboutAFifthOfASecond) {
  key("down left");
  step(6);  // 0.1 s: half-way round
  const float mid = glm::degrees(glm::angle(hero->transform().rotation()));
  EXPECT_GT(mid, 60.0f);
  EXPECT_LT(mid, 120.0f);
  step(8);
  EXPECT_NEAR(glm::degrees(glm::angle(hero->transform().rotation())), 180.0f, 1.0f);
}

TEST_F(Fighter, AWallStopsTheFighterButItStillTurnsTowardTheInput) {
  // The building front's face is at z = -3.3.
  key("down up");
  simulate(3.0);
  EXPECT_GT(pos().z, -3.3f + 0.3f - 0.01f);
  EXPECT_LT(pos().z, -2.6f);
  EXPECT_EQ(state(), UNITSTATE::IDLE) << "refused by the wall probe";
  key("up up");
  // Up-left into the wall: no move, but the fighter faces Left.
  key("down up");
  key("down left");
  step(30);
  EXPECT_EQ(movement->currentDirection, DIRECTION::Left);
  EXPECT_NEAR(body->velocity().x, 0.0f, 0.05f);
}

TEST_F(Fighter, TheCameraViewStopsTheFighterAtItsEdge) {
  CameraFollow* cam = CameraFollow::instance.get();
  ASSERT_NE(cam, nullptr);
  cam->MinLeft = 0.0f;  // the camera stays put: its view ends a few metres to screen-left
  placeHero(Vec3(0, 0, 2), DIRECTION::Right);  // a lane with nothing in the way
  key("down left");
  simulate(4.0);
  EXPECT_FALSE(movement->playerInCameraView);
  EXPECT_GT(pos().x, 2.5f);
  EXPECT_LT(pos().x, 6.0f) << "stopped by the view, well before the end wall";
  EXPECT_NEAR(body->velocity().x, 0.0f, 0.05f);
  // Walking back in is allowed again.
  key("up left");
  key("down right");
  step(20);
  EXPECT_LT(body->velocity().x, -2.9f);
}

TEST_F(Fighter, AJumpRisesLandsRecoversAndPlaysItsSounds) {
  act(INPUTACTION::JUMP);
  EXPECT_EQ(state(), UNITSTATE::JUMPING);
  EXPECT_TRUE(movement->jumpInProgress);
  EXPECT_EQ(soundCount("PlayerJump"), 1);
  float top = 0.0f;
  ASSERT_TRUE(stepUntil(
      [&] {
        top = std::max(top, pos().y);
        return state() == UNITSTATE::LAND;
      },
      3.0));
  // Pending velocities carry this step's gravity and the simulation adds it again: 8 m/s rises ~1.7 m.
  EXPECT_GT(top, 1.5f);
  EXPECT_LT(top, 2.0f);
  EXPECT_FALSE(movement->jumpInProgress);
  EXPECT_EQ(soundCount("FootStep"), 1);
  EXPECT_EQ(soundCount("PlayerLand"), 1);
  // In LAND the fighter neither moves nor turns.
  key("down left");
  step(3);
  EXPECT_EQ(state(), UNITSTATE::LAND);
  EXPECT_EQ(movement->currentDirection, DIRECTION::Right);
  step(6);
  EXPECT_GT(std::fabs(body->velocity().x), 2.9f) << "walking after 0.1 s of landing recovery";
}

TEST_F(Fighter, AirSteeringAddsSpeedStepByStepUpToTheLimitAndNoDepth) {
  act(INPUTACTION::JUMP);
  step(3);
  ASSERT_TRUE(movement->jumpInProgress);
  key("down left");
  key("down up");
  float vmax = 0.0f;
  for (int i = 0; i < 40 && movement->jumpInProgress; ++i) {
    step();
    vmax = std::max(vmax, body->velocity().x);
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-3f);
  }
  EXPECT_GT(vmax, 2.0f);
  EXPECT_LE(vmax, 3.0f + 1e-3f);
}

TEST_F(Fighter, AJumpIsRefusedWhileJumpingCarryingOrInAMove) {
  // Already jumping: a second press changes nothing.
  act(INPUTACTION::JUMP);
  step(10);
  const float vy = body->velocity().y;
  act(INPUTACTION::JUMP);
  step();
  EXPECT_LT(body->velocity().y, vy) << "no second take-off";
  ASSERT_TRUE(stepUntil([&] { return state() == UNITSTATE::IDLE; }, 3.0));

  struct Case {
    UNITSTATE s;
    const char* why;
  };
  for (Case c : {Case{UNITSTATE::PK_PICKED_IDLE, "carrying"}, Case{UNITSTATE::PUNCH, "in a move"},
                 Case{UNITSTATE::DEFEND, "blocking"}}) {
    unit->currentState = c.s;
    act(INPUTACTION::JUMP);
    step(10);
    EXPECT_FALSE(movement->jumpInProgress) << c.why;
    EXPECT_NEAR(pos().y, 0.0f, 0.05f) << c.why;
    unit->currentState = UNITSTATE::IDLE;
  }
}

}  // namespace
