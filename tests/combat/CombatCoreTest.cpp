/*
 * Checks the combat rules that need no scene: the damage record, the attack box, facing, health
 * and the easing curves. The plain tests call one function or record directly, while the health
 * tests share a fixture that listens from both sides, recording the static health event and
 * counting the "Death" messages that reach a second component on the unit. Health changes and
 * their events come at once, inside the call, so those tests step the world only to see what the
 * first frame adds.
 */
#include <gtest/gtest.h>

#include <limits>

#include "combat/DamageObject.h"
#include "combat/HealthSystem.h"
#include "combat/MathUtilities.h"
#include "combat/UnitState.h"
#include "platform/core/Reflect.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

/// Counts "Death" messages and health events for one unit.
class DeathCounter : public Behaviour {
  KB_COMPONENT(DeathCounter, Behaviour)
 public:
  int deaths = 0;
  void Death() { ++deaths; }
};

class CombatCore : public test::HeadlessWorld {
 protected:
  CombatCore() {
    // The event is static and outlives each test. Clearing it first drops listeners that another
    // test left behind, so that events holds only what this test causes.
    HealthSystem::onHealthChange.clear();
    sub = HealthSystem::onHealthChange.subscribe([this](float p, SceneObject* go) {
      events.push_back({p, go});
    });
  }
  // The subscribed lambda captures this fixture, so it must be gone before the fixture is, or a
  // later health change would call into a destroyed object.
  ~CombatCore() override { HealthSystem::onHealthChange.clear(); }
  // Builds a unit at full health. A second call points counter at the newer unit, while events
  // goes on collecting from every unit.
  HealthSystem& unit(int maxHp = 20) {
    auto& o = spawn("Unit");
    auto* h = o.addComponent<HealthSystem>();
    h->MaxHp = maxHp;
    h->CurrentHp = maxHp;
    counter = o.addComponent<DeathCounter>();
    return *h;
  }
  // Health fraction and the unit it belongs to, in the order the events arrived.
  std::vector<std::pair<float, SceneObject*>> events;
  DeathCounter* counter = nullptr;
  SubscriptionId sub = 0;
};

TEST(DamageObjectRecord, TwoArgumentConstructorKeepsEveryOtherDefault) {
  World world;
  SceneObject& hero = world.createObject("Hero");
  DamageObject d(7, &hero);
  EXPECT_EQ(d.damage, 7);
  EXPECT_EQ(d.inflictor.get(), &hero);
  EXPECT_FLOAT_EQ(d.duration, 1.0f);
  EXPECT_FLOAT_EQ(d.comboResetTime, 0.5f);
  EXPECT_EQ(d.animTrigger, "");
  EXPECT_EQ(d.hitSFX, "");
  EXPECT_FALSE(d.knockDown || d.slowMotionEffect || d.DefenceOverride || d.isGroundAttack);
  EXPECT_EQ(d.CollSize + d.collDistance + d.collHeight, 0.0f);
  // Declaration order of the described fields is the table's order.
  std::vector<std::string> names;
  DamageObject::staticType().forEachField([&](const FieldInfo& f) { names.push_back(f.name); });
  EXPECT_EQ(names,
            (std::vector<std::string>{"animTrigger", "damage", "duration", "comboResetTime", "hitSFX",
                                      "knockDown", "slowMotionEffect", "DefenceOverride", "isGroundAttack",
                                      "CollSize", "collDistance", "collHeight", "inflictor"}));
}

TEST(AttackBoxMaths, CentreAndExtentsFollowFacingAndRecord) {
  DamageObject r;
  r.CollSize = 1.0f;
  r.collDistance = 0.8f;
  r.collHeight = 1.2f;
  struct Case {
    float d;
    float expectX;
  };
  for (Case c : {Case{1.0f, 10.8f}, Case{-1.0f, 9.2f}}) {
    // Facing 1 gives x = 10 + 0.8 = 10.8 and facing -1 gives 10 - 0.8 = 9.2. CollSize is a full
    // width, so x and y extend 0.5 each way, and the last argument is the full depth, halved to
    // 0.3.
    AttackBox b = makeAttackBox({10, 0, 2}, c.d, r, 0.6f);
    EXPECT_FLOAT_EQ(b.centre.x, c.expectX);
    EXPECT_FLOAT_EQ(b.centre.y, 1.2f);
    EXPECT_FLOAT_EQ(b.centre.z, 2.0f);
    EXPECT_FLOAT_EQ(b.halfExtents.x, 0.5f);
    EXPECT_FLOAT_EQ(b.halfExtents.y, 0.5f);
    EXPECT_FLOAT_EQ(b.halfExtents.z, 0.3f);
  }
}

TEST(Facing, TurningAndTheFacingTest) {
  // An angle that is neither 0 nor 180, so a rotation left alone by Up or Down can't be mistaken
  // for one of the two facings.
  Quat start = eulerDegrees({0, 37, 0});
  // The fighter facing Right looks along +z (unrotated); Left is a half turn. Enemies the opposite.
  EXPECT_NEAR(angleBetween(fighterFacingRotation(DIRECTION::Right, start), identityQuat()), 0, 1e-3);
  EXPECT_NEAR(angleBetween(fighterFacingRotation(DIRECTION::Left, start), identityQuat()), 180, 1e-2);
  EXPECT_NEAR(angleBetween(enemyFacingRotation(DIRECTION::Left, start), identityQuat()), 0, 1e-3);
  for (DIRECTION d : {DIRECTION::Up, DIRECTION::Down}) {
    EXPECT_NEAR(angleBetween(fighterFacingRotation(d, start), start), 0, 1e-3) << "Up/Down leave rotation";
    EXPECT_NEAR(angleBetween(enemyFacingRotation(d, start), start), 0, 1e-3);
  }
  struct Case {
    float x0;
    DIRECTION d;
    float x1;
    bool faces;
  };
  // Left means larger x and Right smaller x. A target at the same x counts as faced from neither
  // side.
  const Case cases[] = {{0, DIRECTION::Left, 1, true},   {0, DIRECTION::Left, -1, false},
                        {0, DIRECTION::Right, -1, true}, {0, DIRECTION::Right, 1, false},
                        {2, DIRECTION::Left, 2, false},  {2, DIRECTION::Right, 2, false}};
  for (const Case& c : cases) EXPECT_EQ(isFacingTarget(c.x0, c.d, c.x1), c.faces) << c.x0 << " " << c.x1;
}

TEST_F(CombatCore, ABlowBeyondTheRemainingPointsLeavesZeroAndSendsDeathOnce) {
  auto& h = unit(20);
  // 20 - 25 would be -5; the points stop at 0.
  h.SubstractHealth(25);
  EXPECT_EQ(h.CurrentHp, 0);
  EXPECT_TRUE(h.isDead());
  EXPECT_EQ(counter->deaths, 1);
  // Being at 0 does not stop a further blow: it sends another health event, again with fraction 0,
  // as well as another Death.
  h.SubstractHealth(3);
  EXPECT_EQ(counter->deaths, 2) << "a further blow at 0 sends Death again";
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FLOAT_EQ(events[1].first, 0.0f);
  EXPECT_EQ(events[1].second, &h.object());
}

TEST_F(CombatCore, InvulnerableKeepsPointsButBarsStillHearEveryBlow) {
  auto& h = unit(20);
  h.invulnerable = true;
  h.SubstractHealth(10);
  h.SubstractHealth(10);
  EXPECT_EQ(h.CurrentHp, 20);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(counter->deaths, 0);
  h.AddHealth(-5);
  EXPECT_EQ(h.CurrentHp, 15) << "AddHealth ignores invulnerability";
}

TEST_F(CombatCore, NegativeDamageHealsUpToMaxAndTheEventCarriesTheFraction) {
  auto& h = unit(20);
  h.SubstractHealth(10);
  EXPECT_FLOAT_EQ(events.back().first, 0.5f);
  // 10 + 50 would be 60, held at the maximum of 20, so the fraction is 1 and not 3.
  h.SubstractHealth(-50);
  EXPECT_EQ(h.CurrentHp, 20);
  EXPECT_FLOAT_EQ(events.back().first, 1.0f);
  // The unit was hit before its first frame, so its starting announcement is still to come.
  // Clearing leaves that one event to count.
  events.clear();
  step();
  EXPECT_EQ(events.size(), 1u) << "the first frame announces the starting value";
}

TEST_F(CombatCore, ExtremeAmountsClampInsteadOfOverflowing) {
  auto& h = unit(20);
  // Negating the lowest int does not fit in an int, so a plain 20 - amount would overflow here.
  h.SubstractHealth(std::numeric_limits<int>::min());
  EXPECT_EQ(h.CurrentHp, 20) << "the most negative damage heals to the maximum";
  h.AddHealth(std::numeric_limits<int>::min());
  EXPECT_EQ(h.CurrentHp, 0);
  h.AddHealth(std::numeric_limits<int>::max());
  EXPECT_EQ(h.CurrentHp, 20);
}

TEST(MathUtilitiesCurves, EndpointsMidpointsAndClamping) {
  EXPECT_FLOAT_EQ(MathUtilities::Sinerp(0, 10, 0), 0);
  EXPECT_FLOAT_EQ(MathUtilities::Sinerp(0, 10, 1), 10);
  // 10 x sin 45° = 7.0711, fast at first; the next line's 10 x (1 - cos 45°) = 2.9289 is its
  // mirror, slow at first.
  EXPECT_NEAR(MathUtilities::Sinerp(0, 10, 0.5f), 7.0711f, 1e-3);
  EXPECT_NEAR(MathUtilities::Coserp(0, 10, 0.5f), 2.9289f, 1e-3);
  EXPECT_FLOAT_EQ(MathUtilities::CoSinLerp(0, 10, 0.5f), 5.0f);
  EXPECT_FLOAT_EQ(MathUtilities::CoSinLerp(0, 10, 1.0f), 10.0f);
  // sin(-90°) is -1, which would give -10 without the clamp.
  EXPECT_FLOAT_EQ(MathUtilities::Sinerp(0, 10, -1.0f), 0.0f) << "the lerp clamps t to 0..1";
}

}  // namespace

// Registering the method under the name "Death" is what lets the message find it.
KB_DEFINE_COMPONENT(DeathCounter, "DeathCounter")
void DeathCounter::describe(TypeBuilder<DeathCounter>& t) { t.op("Death", &DeathCounter::Death); }
