// Knocked-down, thrown and dead enemies on the rooftop (level 25), with their real templates: a body
// always comes down and lands, whatever it falls on, and a lying body rests on and against what is
// around it instead of sinking into it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "LevelFixture.h"
#include "combat/HealthSystem.h"
#include "enemies/EnemyAI.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/content/SceneLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"

using namespace kb;

namespace {

/// The rooftop's walkable depth ends at the parapet's face.
constexpr float kParapetFace = -3.9f;

class LyingBodies : public test::LevelFixture {
 protected:
  LyingBodies() : LevelFixture(3) {}

  void SetUp() override {
    GLOBAL_VALUE::currentLevel(25);
    ASSERT_TRUE(loadScene(w(), "Level25"));
    runSeconds(1.5);
    pc = PlayerCombat::instance.get();
    ASSERT_NE(pc, nullptr);
    for (EnemyAI* e : w().findComponents<EnemyAI>())
      if (!e->isDead && e->object().activeInHierarchy()) enemies.push_back(e);
    ASSERT_GE(enemies.size(), 2u);
    for (EnemyAI* e : enemies) e->enableAI = false;
    for (InputManager* im : w().findComponents<InputManager>()) im->setEnabled(false);
  }

  SceneObject& fighter() { return pc->object(); }
  Vec3 ahead(float dx, float z) {
    const Vec3 f = fighter().transform().position();
    return {f.x + static_cast<float>(pc->currentDirection) * dx, f.y, z};
  }
  void place(EnemyAI& e, Vec3 pos) { placeStill(e, pos); }
  /// Knocks `e` over where it stands (launched along x) and waits until it has slid to a stop.
  void knockDown(EnemyAI& e) {
    e.startRoutine(e.KnockDownSequence(Ref<SceneObject>(&fighter())));
    ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
        << stateName(e.enemyState);
    runSeconds(0.8);
  }
  Vec3 at(const EnemyAI& e) const { return e.transform().position(); }

  PlayerCombat* pc = nullptr;
  std::vector<EnemyAI*> enemies;
};

struct Under {
  const char* name;
  bool dead;  // otherwise the body below lies knocked down
};
inline void PrintTo(const Under& c, std::ostream* os) { *os << c.name; }

class ThrownOnto : public LyingBodies, public ::testing::WithParamInterface<Under> {};

TEST_P(ThrownOnto, AThrownEnemyComingDownOnABodyLandsAndLiesLow) {
  EnemyAI& below = *enemies[0];
  EnemyAI& thrown = *enemies[1];
  place(below, ahead(2.0f, 0.0f));
  run(2);
  if (GetParam().dead) {
    below.getComponent<HealthSystem>()->SubstractHealth(1000);
    runSeconds(1.0);  // the death clip has laid it down
    ASSERT_TRUE(below.isDead);
  } else {
    knockDown(below);
    ASSERT_FALSE(HasFatalFailure());
    below.KnockdownTimeout = 30.0f;  // still lying while the other comes down
  }
  // Released right above the body, as a throw's flight ends there.
  place(thrown, at(below) + Vec3(0.0f, 2.4f, 0.0f));
  thrown.startRoutine(thrown.KnockDownSequence_An(Ref<SceneObject>(&fighter())));
  ASSERT_TRUE(runUntil([&] { return thrown.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
      << "still " << stateName(thrown.enemyState) << " at height " << at(thrown).y;
  runSeconds(0.5);
  EXPECT_LT(at(thrown).y, 0.7f) << "it lies on the body below, not on top of an upright pillar";
}

INSTANTIATE_TEST_SUITE_P(Cases, ThrownOnto,
                         ::testing::Values(Under{"OnALyingEnemy", false}, Under{"OnADeadEnemy", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LyingBodies, ABodyKnockedDownAtTheParapetLiesAgainstItNotInIt) {
  EnemyAI& e = *enemies[0];
  place(e, ahead(2.0f, -3.6f));  // standing as far back as the walkable depth goes
  run(2);
  knockDown(e);
  ASSERT_FALSE(HasFatalFailure());
  // The lying body reaches as far as the enemy is tall along the depth axis, half of it each way.
  const float halfLength = e.getComponent<CapsuleCollider>()->height * 0.5f;
  EXPECT_GE(at(e).z - halfLength, kParapetFace - 0.05f) << "the head is inside the parapet";
  EXPECT_LT(at(e).y, 0.2f);
  // It stands up again where it lay, upright body back.
  ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::STANDUP; }, 6.0)) << stateName(e.enemyState);
  run(2);
  EXPECT_TRUE(e.getComponent<CapsuleCollider>()->enabled());
  const auto* box = e.getComponent<BoxCollider>();
  ASSERT_NE(box, nullptr) << "no lying body";
  EXPECT_FALSE(box->enabled());
}

TEST_F(LyingBodies, TwoBodiesKnockedDownSideBySideLieApart) {
  EnemyAI& a = *enemies[0];
  EnemyAI& b = *enemies[1];
  place(a, ahead(2.0f, -1.0f));
  place(b, ahead(2.0f, 0.0f));
  // Launched alike, they come down side by side, a metre apart in depth.
  b.KnockbackForce = a.KnockbackForce;
  b.KnockdownUpForce = a.KnockdownUpForce;
  run(2);
  a.startRoutine(a.KnockDownSequence(Ref<SceneObject>(&fighter())));
  b.startRoutine(b.KnockDownSequence(Ref<SceneObject>(&fighter())));
  ASSERT_TRUE(runUntil(
      [&] {
        return a.enemyState == UNITSTATE::KNOCKDOWNGROUNDED && b.enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
      },
      3.0));
  runSeconds(0.8);
  // The lying bodies (the length along z, the spread arms along x) lie apart, or one on the other.
  // A lying figure: as long as the enemy is tall, and as wide as its spread arms (four body radii).
  auto lying = [](const EnemyAI& e) {
    const auto* c = e.getComponent<CapsuleCollider>();
    return Vec3(4.0f * c->radius, 0.22f * c->height, c->height);
  };
  const Vec3 size = glm::min(lying(a), lying(b));
  const Vec3 gap = glm::abs(at(a) - at(b));
  EXPECT_TRUE(gap.x >= size.x - 0.1f || gap.z >= size.z - 0.1f || gap.y >= size.y - 0.05f)
      << "the bodies overlap: " << gap.x << " apart along x, " << gap.y << " in height, " << gap.z
      << " along z";
  for (EnemyAI* e : {&a, &b}) {
    // On the roof, or come down on the other body: never inside it.
    EXPECT_LT(at(*e).y, glm::max(lying(a), lying(b)).y + 0.05f)
        << e->object().name() << " rests on the roof or on the other body";
    EXPECT_LT(glm::length(e->getComponent<RigidBody>()->velocity()), 0.5f) << "and lies still";
  }
}

TEST_F(LyingBodies, AnEnemyInItsKnockdownFlightWhenTheFighterDiesStillComesDownAndLies) {
  EnemyAI& e = *enemies[0];
  place(e, ahead(2.0f, 0.0f));
  run(2);
  e.startRoutine(e.KnockDownSequence(Ref<SceneObject>(&fighter())));
  ASSERT_TRUE(runUntil([&] { return at(e).y > 0.3f; }, 1.0)) << "launched";
  fighter().getComponent<HealthSystem>()->SubstractHealth(1000);  // every enemy AI goes off
  run(1);
  ASSERT_FALSE(e.enableAI);
  ASSERT_TRUE(runUntil([&] { return e.enemyState == UNITSTATE::KNOCKDOWNGROUNDED; }, 3.0))
      << "still " << stateName(e.enemyState) << " at height " << at(e).y;
  EXPECT_LT(at(e).y, 0.2f);
}

}  // namespace
