// Lifting, carrying and throwing an enemy in the first level, with its real fighter, enemies and
// clips: the lift clip's grab event and the throw clip's release event end the moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "LevelFixture.h"
#include "platform/content/SceneLoader.h"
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
  void place(EnemyAI& e, Vec3 pos) {
    e.transform().setPosition(pos);
    if (auto* body = e.getComponent<RigidBody>()) body->setVelocity(Vec3(0.0f));
    e.enableAI = true;
    e.enemyTactic = ENEMYTACTIC::STANDSTILL;
    e.lastAttackTime = static_cast<float>(w().clock().gameTime()) + 100.0f;  // no blows of its own
  }
  /// Knocks `e` down where it stands and waits until it lies on the ground.
  void layDown(EnemyAI& e) {
    e.startRoutine(e.KnockDownSequence(Ref<SceneObject>(&fighter())));
    ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0)) << stateName(e.enemyState);
    runSeconds(0.55);  // the slide-out ends
    // The knockdown slid it away: back in reach, in line with the fighter.
    const Vec3 spot = ahead(1.0f);
    e.transform().setPosition({spot.x, e.transform().position().y, spot.z});
  }
  bool runUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      if (done()) return true;
      run(1);
    }
    return done();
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
  ASSERT_TRUE(runUntil([&] { return fighterState() == UNITSTATE::PK_PICKED_IDLE; }, 1.5)) << stateName(fighterState());
  EXPECT_EQ(e.enemyState, UNITSTATE::PK_BePICKUP);
  ASSERT_TRUE(carried(e));
  EXPECT_EQ(ActionButton::status(), ActionButton::kThrow);
  EXPECT_FALSE(e.getComponent<CapsuleCollider>()->enabled());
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
  ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0)) << stateName(e.enemyState);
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
  EXPECT_EQ(eventValues("actionButton"), (std::vector<std::string>{"1", "2", "0"}));
}

}  // namespace
