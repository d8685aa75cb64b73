// Lifting, carrying and throwing an enemy in the first level, with its real fighter, enemies and
// clips: the lift clip's grab event and the throw clip's release event end the moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>

#include "LevelFixture.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "player/ActionButton.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"

using namespace kb;

namespace {

class Lift : public test::LevelFixture {
 protected:
  Lift() : LevelFixture(5) {}

  void SetUp() override {
    GLOBAL_VALUE::currentLevel(1);
    ASSERT_TRUE(loadScene(w(), "Level1"));
    runSeconds(1.5);  // the first wave comes in, the fighter lands on the street
    pc = PlayerCombat::instance.get();
    ASSERT_NE(pc, nullptr);
    for (EnemyAI* e : w().findComponents<EnemyAI>())
      if (!e->isDead && e->object().activeInHierarchy()) enemies.push_back(e);
    ASSERT_GE(enemies.size(), 2u) << "the first wave brings at least two enemies";
    // A third from the same template, for the group a throw flies into.
    SceneObject* proto = Content::of(w()).loadTemplate("Enemies/Thug");
    ASSERT_NE(proto, nullptr);
    SceneObject* extra =
        w().clone(*proto, fighter().transform().position() + Vec3(-6.0f, 0.0f, 1.0f), identityQuat());
    ASSERT_NE(extra, nullptr);
    run(2);
    enemies.push_back(extra->getComponent<EnemyAI>());
    ASSERT_NE(enemies.back(), nullptr);
    // The others watch: only the enemies a case uses act.
    for (EnemyAI* e : enemies) e->enableAI = false;
    // The test raises the input events itself; the keyboard pass would raise an idle one every frame.
    for (InputManager* im : w().findComponents<InputManager>()) im->setEnabled(false);
  }

  SceneObject& fighter() { return pc->object(); }
  float facing() const { return static_cast<float>(pc->currentDirection); }
  Vec3 ahead(float dx, float dz = 0.0f) {
    const Vec3 f = fighter().transform().position();
    return {f.x + facing() * dx, f.y, f.z + dz};
  }
  /// Puts `e` at `pos`, standing still with its AI on.
  void place(EnemyAI& e, Vec3 pos) { placeStill(e, pos); }
  /// Knocks `e` down where it stands and waits until it lies on the ground.
  void layDown(EnemyAI& e) {
    e.startRoutine(e.KnockDownSequence(Ref<SceneObject>(&fighter())));
    ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
        << stateName(e.enemyState);
    runSeconds(0.55);  // the slide-out ends
    // The knockdown slid it away: back in reach, in line with the fighter.
    const Vec3 spot = ahead(1.0f);
    e.transform().setPosition({spot.x, e.transform().position().y, spot.z});
  }
  UNITSTATE fighterState() { return fighter().getComponent<UnitState>()->currentState; }
  /// The lift as the lift key gives it: one press raises both the lift and the throw action.
  void pressAction() {
    InputManager::CombatInputEvent(INPUTACTION::PK_PICKUP);
    InputManager::CombatInputEvent(INPUTACTION::PK_THROW);
  }
  EnemyAI* liftOne() {
    EnemyAI& e = *enemies[0];
    place(e, ahead(1.0f));
    layDown(e);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    run(2);
    pressAction();
    runUntil([&] { return fighterState() == UNITSTATE::PK_PICKED_IDLE; }, 1.5);
    return &e;
  }
  bool carried(const EnemyAI& e) { return pc->carriedEnemy() == &e.object(); }
  int hp(const EnemyAI& e) { return e.getComponent<HealthSystem>()->CurrentHp; }

  PlayerCombat* pc = nullptr;
  std::vector<EnemyAI*> enemies;
};

TEST_F(Lift, ALyingEnemyIsLiftedCarriedThrownAndLandsNearTheFighterThenStandsUp) {
  EnemyAI& e = *enemies[0];
  place(e, ahead(1.0f));
  layDown(e);
  run(2);
  EXPECT_EQ(ActionButton::status(), ActionButton::kPickUp) << "a lying enemy in reach offers the lift";
  pressAction();
  EXPECT_EQ(fighterState(), UNITSTATE::PK_PICKUP);
  ASSERT_TRUE(runUntil([&] { return fighterState() == UNITSTATE::PK_PICKED_IDLE; }, 1.5))
      << stateName(fighterState());
  EXPECT_EQ(e.enemyState, UNITSTATE::PK_BePICKUP);
  ASSERT_TRUE(carried(e));
  EXPECT_EQ(ActionButton::status(), ActionButton::kThrow);
  EXPECT_FALSE(e.getComponent<CapsuleCollider>()->enabled());
  EXPECT_FALSE(e.getComponent<BoxCollider>()->enabled())
      << "nor its lying body: the carried enemy pushes nothing";
  EXPECT_TRUE(e.getComponent<RigidBody>()->isKinematic);
  EXPECT_FALSE(e.object().findChild("BlobShadow")->activeSelf());

  // Carried, it takes no blows and walks along with the fighter.
  const int before = hp(e);
  DamageObject blow;
  blow.damage = 30;
  blow.inflictor = &fighter();
  e.Hit(blow);
  EXPECT_EQ(hp(e), before);
  const float startX = fighter().transform().position().x;
  for (int i = 0; i < 30; ++i) {
    InputManager::InputEvent(Vec2(-facing(), 0.0f));
    run(1);
  }
  EXPECT_EQ(fighterState(), UNITSTATE::PK_PICKED_WAKING);
  EXPECT_GT(std::fabs(fighter().transform().position().x - startX), 0.3f);
  EXPECT_TRUE(carried(e));
  InputManager::InputEvent(Vec2(0.0f));
  run(3);
  EXPECT_EQ(fighterState(), UNITSTATE::PK_PICKED_IDLE);

  InputManager::CombatInputEvent(INPUTACTION::PK_PICKUP);
  InputManager::CombatInputEvent(INPUTACTION::PK_THROW);
  EXPECT_EQ(fighterState(), UNITSTATE::PK_THROW);
  ASSERT_TRUE(runUntil([&] { return !carried(e); }, 1.0));
  EXPECT_EQ(fighterState(), UNITSTATE::IDLE);
  EXPECT_EQ(ActionButton::status(), ActionButton::kNothing);
  EXPECT_EQ(e.enemyState, UNITSTATE::KNOCKDOWN);
  EXPECT_EQ(e.transform().parent(), nullptr);
  const float carryZ = e.transform().position().z;
  run(10);
  EXPECT_GT(facing() * (e.transform().position().x - fighter().transform().position().x), 0.5f)
      << "thrown forward, away from the fighter";
  ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
      << stateName(e.enemyState);
  EXPECT_EQ(hp(e), before - 12);
  EXPECT_LE(glm::length(e.transform().position() - fighter().transform().position()), 3.7f);
  EXPECT_FLOAT_EQ(e.transform().position().z, carryZ);
  EXPECT_TRUE(e.getComponent<CapsuleCollider>()->enabled());
  EXPECT_FALSE(e.getComponent<RigidBody>()->isKinematic);
  EXPECT_FALSE(e.getComponent<HealthSystem>()->invulnerable);
  EXPECT_TRUE(e.object().findChild("BlobShadow")->activeSelf());
  ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::STANDUP; }, 4.0)) << stateName(e.enemyState);
  ASSERT_TRUE(runUntil([&] { return e.enemyState != UNITSTATE::STANDUP; }, 3.0));
  EXPECT_NE(e.enemyState, UNITSTATE::KNOCKDOWN);
  EXPECT_EQ(eventValues("lifted"), std::vector<std::string>{e.object().name()});
  EXPECT_EQ(eventValues("thrown"), std::vector<std::string>{e.object().name()});
  // Offered, throw, nothing; the enemy landing in reach is offered again until it stands up.
  const auto button = eventValues("actionButton");
  ASSERT_GE(button.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(button.begin(), button.begin() + 3),
            (std::vector<std::string>{"1", "2", "0"}));
}

TEST_F(Lift, AThrowIntoAGroupKnocksDownEachEnemyInItsPathOnce) {
  EnemyAI* e = liftOne();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(carried(*e));
  // Two more enemies stand in the throw's path, where the enemy comes down.
  std::vector<EnemyAI*> group;
  for (EnemyAI* o : enemies)
    if (o != e && group.size() < 2) group.push_back(o);
  ASSERT_EQ(group.size(), 2u);
  for (std::size_t i = 0; i < group.size(); ++i) {
    place(*group[i], ahead(1.55f + 0.45f * static_cast<float>(i), 0.45f + 0.35f * static_cast<float>(i)));
  }
  run(3);
  std::map<EnemyAI*, int> falls;
  std::map<EnemyAI*, UNITSTATE> last;
  InputManager::CombatInputEvent(INPUTACTION::PK_THROW);
  for (int i = 0; i < 180; ++i) {
    run(1);
    for (EnemyAI* o : group) {
      if (o->enemyState == UNITSTATE::KNOCKDOWN && last[o] != UNITSTATE::KNOCKDOWN) ++falls[o];
      last[o] = o->enemyState;
    }
  }
  for (EnemyAI* o : group) EXPECT_EQ(falls[o], 1) << o->object().name() << " is knocked over once";
  EXPECT_FALSE(e->isThrowMe_Push) << "the mark clears on landing";
  EXPECT_EQ(falls.count(e), 0u);
}

TEST_F(Lift, AGrabWithNothingLiftableInTheBoxFailsAndTheFighterStandsAgain) {
  EnemyAI& e = *enemies[0];
  place(e, ahead(1.0f));
  layDown(e);
  run(2);
  pressAction();
  ASSERT_EQ(fighterState(), UNITSTATE::PK_PICKUP);
  e.transform().setPosition(ahead(6.0f));  // gone before the grab
  ASSERT_TRUE(runUntil([&] { return fighterState() != UNITSTATE::PK_PICKUP; }, 1.5));
  EXPECT_EQ(fighterState(), UNITSTATE::IDLE);
  EXPECT_EQ(pc->carriedEnemy(), nullptr);
  EXPECT_EQ(e.enemyState, UNITSTATE::KNOCKDOWNGROUNDED) << "the enemy is untouched";
  EXPECT_EQ(eventCount("lifted"), 0);
}

TEST_F(Lift, ABlowOnTheFighterIsIgnoredDuringTheLiftAndDropsACarriedEnemy) {
  EnemyAI& e = *enemies[0];
  place(e, ahead(1.0f));
  layDown(e);
  run(2);
  pressAction();
  DamageObject blow;
  blow.damage = 5;
  blow.inflictor = &enemies[1]->object();
  const int fighterHp = fighter().getComponent<HealthSystem>()->CurrentHp;
  pc->Hit(blow);
  EXPECT_EQ(fighter().getComponent<HealthSystem>()->CurrentHp, fighterHp) << "the lift takes no blows";
  ASSERT_TRUE(runUntil([&] { return fighterState() == UNITSTATE::PK_PICKED_IDLE; }, 1.5));
  run(30);  // past the blow threshold
  pc->Hit(blow);
  EXPECT_FALSE(carried(e)) << "a blow drops the enemy";
  EXPECT_EQ(fighter().getComponent<HealthSystem>()->CurrentHp, fighterHp - 5) << "and is then taken";
  EXPECT_EQ(ActionButton::status(), ActionButton::kNothing);
  ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
      << stateName(e.enemyState);
  ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::STANDUP; }, 4.0)) << stateName(e.enemyState);
}

TEST_F(Lift, TheFightersDeathWhileCarryingDropsTheEnemyWhichStillLands) {
  EnemyAI* e = liftOne();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(carried(*e));
  fighter().getComponent<HealthSystem>()->SubstractHealth(1000);
  run(1);
  EXPECT_TRUE(pc->isDead);
  EXPECT_FALSE(carried(*e));
  EXPECT_FALSE(e->getComponent<RigidBody>()->isKinematic);
  EXPECT_TRUE(e->getComponent<CapsuleCollider>()->enabled());
  // Every AI is off after the fighter's death, yet the dropped enemy comes down and gets up.
  ASSERT_TRUE(runUntil([&] { return e->enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
      << stateName(e->enemyState);
  EXPECT_TRUE(runUntil([&] { return e->enemyState == UNITSTATE::IDLE; }, 5.0)) << stateName(e->enemyState);
}

TEST_F(Lift, AHitEventOfTheBlowBeforeTheLiftNeverHangsTheEnemyOnTheHand) {
  EnemyAI& e = *enemies[0];
  place(e, ahead(1.0f));
  layDown(e);
  ASSERT_FALSE(HasFatalFailure());
  run(2);
  pressAction();
  ASSERT_EQ(fighterState(), UNITSTATE::PK_PICKUP);
  // A punch clip's hit event that arrives after the lift started strikes with the lift's move.
  pc->CheckForHit();
  run(1);
  EXPECT_NE(e.enemyState, UNITSTATE::PK_BePICKUP) << "only the lift clip's grab lifts";
}

TEST_F(Lift, ALiftPressedWhileABlowStillPlaysTakesTheEnemyAndKeepsItOnTheHand) {
  for (INPUTACTION blow : {INPUTACTION::PUNCH, INPUTACTION::KICK}) {
    SCOPED_TRACE(blow == INPUTACTION::PUNCH ? "punch" : "kick");
    EnemyAI& e = blow == INPUTACTION::PUNCH ? *enemies[0] : *enemies[1];
    place(e, ahead(1.0f));
    layDown(e);
    ASSERT_FALSE(HasFatalFailure());
    run(2);
    // Turned away from the lying enemy the blow is an ordinary one, not a ground attack.
    const DIRECTION toEnemy = pc->currentDirection;
    pc->currentDirection = toEnemy == DIRECTION::Left ? DIRECTION::Right : DIRECTION::Left;
    InputManager::CombatInputEvent(blow);
    ASSERT_EQ(fighterState(), blow == INPUTACTION::PUNCH ? UNITSTATE::PUNCH : UNITSTATE::KICK);
    pc->currentDirection = toEnemy;
    run(3);
    ASSERT_TRUE(pc->isEnemyDown_inRange);
    LogCapture logs;
    pressAction();
    ASSERT_EQ(fighterState(), UNITSTATE::PK_PICKUP);
    ASSERT_TRUE(runUntil([&] { return carried(e); }, 1.5)) << stateName(fighterState());
    run(60);  // well past the blow's end
    EXPECT_TRUE(carried(e));
    EXPECT_EQ(fighterState(), UNITSTATE::PK_PICKED_IDLE);
    EXPECT_FALSE(logs.contains("left on the hand"));
    InputManager::CombatInputEvent(INPUTACTION::PK_THROW);
    ASSERT_TRUE(runUntil([&] { return !carried(e); }, 1.0));
    ASSERT_TRUE(runUntil([&] { return fighterState() == UNITSTATE::IDLE; }, 1.0));
    ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0));
    e.transform().setPosition(ahead(-8.0f));  // out of the way of the next case
    run(2);
  }
}

TEST_F(Lift, AnEnemyLeftOnTheHandOutsideTheCarryingStatesIsDroppedAndLands) {
  EnemyAI* e = liftOne();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(carried(*e));
  // Whatever ends the carry without letting go (a stray Ready), the enemy must not hang there.
  LogCapture logs;
  fighter().getComponent<UnitState>()->SetState(UNITSTATE::IDLE);
  run(2);
  EXPECT_FALSE(carried(*e));
  EXPECT_TRUE(logs.contains("left on the hand"));
  EXPECT_TRUE(runUntil([&] { return e->enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
      << stateName(e->enemyState);
}

struct Vanish {
  const char* name;
  bool destroyed;  // a kill box's way; otherwise the enemy dies in the hand
};
inline void PrintTo(const Vanish& c, std::ostream* os) { *os << c.name; }

class LiftVanish : public Lift, public ::testing::WithParamInterface<Vanish> {};

TEST_P(LiftVanish, ACarriedEnemyThatLeavesTheHandLeavesNothingBehind) {
  EnemyAI* e = liftOne();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(carried(*e));
  const std::string name = e->object().name();
  Ref<SceneObject> body(&e->object());
  if (GetParam().destroyed)
    w().destroy(e->object());
  else
    e->Death();
  run(2);
  EXPECT_EQ(pc->carriedEnemy(), nullptr);
  EXPECT_EQ(fighterState(), UNITSTATE::IDLE) << "the fighter stands empty-handed";
  EXPECT_EQ(ActionButton::status(), ActionButton::kNothing);
  if (!GetParam().destroyed) {
    ASSERT_TRUE(body);
    EXPECT_EQ(body->transform().parent(), nullptr) << "the dead body is not left hanging from the hand";
    EXPECT_TRUE(body->getComponent<BoxCollider>()->enabled()) << "the dead body lies on the ground, solid";
    EXPECT_EQ(eventValues("enemyDeath"), std::vector<std::string>{name});
  }
  // The fighter goes on fighting: the next lying enemy is lifted.
  EnemyAI& next = *enemies[1];
  place(next, ahead(1.0f));
  layDown(next);
  run(2);
  pressAction();
  EXPECT_TRUE(runUntil([&] { return carried(next); }, 1.5));
}

INSTANTIATE_TEST_SUITE_P(Cases, LiftVanish,
                         ::testing::Values(Vanish{"DestroyedByAKillBox", true},
                                           Vanish{"DiesInTheHand", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Landing {
  const char* name;
  float landedAt;  // distance from the fighter along the street
  float expected;
};
inline void PrintTo(const Landing& c, std::ostream* os) { *os << c.name; }

class LiftLanding : public Lift, public ::testing::WithParamInterface<Landing> {};

TEST_P(LiftLanding, TheFixUpPullsAFarLandingBackAndRestoresTheDepth) {
  EnemyAI& e = *enemies[0];
  const Vec3 f = fighter().transform().position();
  e.transform().setPosition({f.x + GetParam().landedAt, f.y, f.z + 0.4f});
  e.distance = glm::length(e.transform().position() - f);
  e.Check_Teleport_OnGround(3.6f, f.z - 0.2f);
  const Vec3 p = e.transform().position();
  EXPECT_NEAR(p.z, f.z - 0.2f, 1e-5f) << "back at its carry-time depth";
  EXPECT_NEAR(std::fabs(p.x - f.x), GetParam().expected, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, LiftLanding,
                         ::testing::Values(Landing{"Far", 10.0f, 3.59f}, Landing{"Near", 2.0f, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
