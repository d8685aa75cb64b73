/*
 * Checks the bridge that sits on a unit's graphics child and acts on the unit above it: it looks
 * for the combat component there, pushes the body, spawns effects and flickers a dead unit away.
 * The fixture builds the ground, the unit's root and the child, and the tests call the bridge by
 * hand where an animation would. Pushes and flickers are routines, so they advance only as the
 * world is stepped. The last test covers the "Ready" message sent when an animator leaves a marked
 * state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "combat/StateMachineFunctions.h"
#include "combat/UnitAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Reflect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

/// Counts "Ready" messages on the animated object.
class ReadyCounter : public Behaviour {
  KB_COMPONENT(ReadyCounter, Behaviour)
 public:
  int readies = 0;
  void Ready() { ++readies; }
};

}  // namespace

// Registering the method under the name "Ready" is what lets the message find the counter.
KB_DEFINE_COMPONENT(ReadyCounter, "Test_ReadyCounter")
void ReadyCounter::describe(TypeBuilder<ReadyCounter>& t) { t.op("Ready", &ReadyCounter::Ready); }

namespace {

class Bridge : public test::HeadlessWorld {
 protected:
  /// A unit root with a body on flat ground and a child carrying the bridge.
  UnitAnimator& unit(const std::string& tag, Vec3 at = Vec3(0, 0, 0)) {
    // One unit thick and centred at -0.5, so its top is at y = 0.
    SceneObject& ground = spawn("Ground");
    ground.transform().setPosition(Vec3(0, -0.5f, 0));
    ground.addComponent<BoxCollider>()->size = Vec3(40, 1, 10);
    root = &spawn("Unit");
    // The tag has to be set before the bridge is added below: tests read isplayer as soon as this
    // helper returns, with no frame in between.
    root->setTag(tag);
    root->transform().setPosition(at);
    auto* body = root->addComponent<RigidBody>();
    // Keeps the capsule upright when it is pushed.
    body->freezeRotation = true;
    body->noSleep = true;
    auto* cap = root->addComponent<CapsuleCollider>();
    cap->radius = 0.3f;
    cap->height = 1.8f;
    // Half of the 1.8 height, which puts the capsule's lowest point at the root's origin, on the
    // ground's top.
    cap->centre = Vec3(0, 0.9f, 0);
    SceneObject& gfx = spawn("Graphics", &root->transform());
    return *gfx.addComponent<UnitAnimator>();
  }
  SceneObject* root = nullptr;
};

TEST_F(Bridge, KnowsItsKindFromTheParentTagAndStartsFacingRight) {
  UnitAnimator& player = unit("Player");
  EXPECT_TRUE(player.isplayer);
  EXPECT_EQ(player.currentDirection, DIRECTION::Right);
  SceneObject& enemy = spawn("Enemy");
  enemy.setTag("Enemy");
  auto& e = *spawn("Gfx", &enemy.transform()).addComponent<UnitAnimator>();
  EXPECT_FALSE(e.isplayer);
  // A bridge without a parent serves an enemy and logs the missing combat component by its own name.
  auto& lone = spawnWith<UnitAnimator>("Lone");
  EXPECT_FALSE(lone.isplayer);
  lone.Check4Hit();
  EXPECT_TRUE(logs.contains("no enemy AI component found on gameObject 'Lone'.")) << logs.text();
}

TEST_F(Bridge, CheckForHitWithoutCombatComponentLogsThePartnersName) {
  UnitAnimator& player = unit("Player");
  player.Check4Hit();
  EXPECT_EQ(logs.count("no player combat component found on gameObject 'Unit'."), 1) << logs.text();
  // Drops the line logged by Check4Hit, so the count at the end covers just the three calls that
  // follow.
  logs.clear();
  // Ready, Check4PickUp and Check4Throw have no receiver here and stay quiet.
  player.Ready();
  player.Check4PickUp();
  player.Check4Throw();
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(Bridge, PushMovesAwayAlongTheFacingForAnEighthOfASecond) {
  struct Case {
    DIRECTION facing;
    float force;
    float sign;  // expected direction of travel on x
  };
  // Right is towards smaller x, so a positive force moves the unit the way it faces and a negative
  // one backwards: facing Right, -1.5 travels towards +x.
  for (Case c : {Case{DIRECTION::Right, -1.5f, +1.0f}, Case{DIRECTION::Right, 1.5f, -1.0f},
                 Case{DIRECTION::Left, 2.0f, +1.0f}}) {
    // A fresh world for each case leaves no second ground or unit in the way. It also ends the
    // life of the previous root, which unit() then replaces.
    world = std::make_unique<World>(WorldConfig{1, true});
    UnitAnimator& b = unit("Player");
    step(3);  // settle on the ground
    const float x0 = root->transform().position().x;
    b.currentDirection = c.facing;
    b.AddForce(c.force);
    EXPECT_EQ(b.runningRoutineCount(), 1);
    // Four frames of 1/60 s are about 0.07 s, roughly halfway through the 0.125 s push, so the
    // body is still being driven. The 0.2 s simulated below runs past its end.
    step(4);
    auto* rb = root->getComponent<RigidBody>();
    // Multiplying by the expected sign lets one check serve both directions.
    EXPECT_GT(rb->velocity().x * c.sign, 0.5f) << "force " << c.force;
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-4f);
    simulate(0.2);
    EXPECT_EQ(b.runningRoutineCount(), 0) << "the push ends after t reaches 1";
    const float moved = root->transform().position().x - x0;
    EXPECT_GT(moved * c.sign, 0.05f) << "force " << c.force;
  }
}

TEST_F(Bridge, EffectsSpawnAboveTheBridgeAndMissingTemplatesAreConfigurationErrors) {
  UnitAnimator& b = unit("Enemy", Vec3(2, 0, 1));
  // Both effects share this template, so the copies are told apart by order: the hit effect was
  // spawned first. Exactly two are expected, so the template itself must not appear among the root
  // objects.
  SceneObject& proto = w().createPrototype("Spark");
  b.HitEffect = &proto;
  b.DustEffectLand = &proto;
  b.ShowHitEffect();
  b.ShowDustEffectLand();
  auto sparks = w().rootObjects();
  std::vector<Vec3> at;
  for (SceneObject* o : sparks)
    if (o->name() == "Spark") at.push_back(o->transform().position());
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0].y, 1.6f, 1e-4f);
  EXPECT_NEAR(at[1].y, 0.13f, 1e-4f);
  EXPECT_NEAR(at[0].x, 2.0f, 1e-4f);
  // These two templates were left unset; each call must log its own field's name and return.
  b.ShowDefendEffect();
  b.ShowDustEffectJump();
  EXPECT_EQ(logs.count("no DefendEffect template authored"), 1) << logs.text();
  EXPECT_EQ(logs.count("no DustEffectJump template authored"), 1) << logs.text();
}

TEST_F(Bridge, FlickerWithoutRenderersRemovesTheUnitRightAfterTheDelay) {
  UnitAnimator& b = unit("Enemy");
  b.StartFlicker(0.5f);
  // 0.45 s is just short of the 0.5 s delay and the next 0.1 s goes just past it. With nothing to
  // blink, no two seconds of flicker follow.
  simulate(0.45);
  EXPECT_FALSE(root->isDestroyed());
  simulate(0.1);
  step();
  // Looked up by name because root may point to a destroyed object by now.
  EXPECT_EQ(w().findObject("Unit"), nullptr);
}

TEST_F(Bridge, FlickerBlinksFasterForTwoSecondsThenHidesAndRemovesTheUnit) {
  UnitAnimator& b = unit("Enemy");
  auto* r = spawn("Torso", &b.transform()).addComponent<MeshRenderer>();
  // Can still be asked whether the unit is alive after it has been removed, which the raw root
  // pointer can't.
  Ref<SceneObject> unitRef(root);
  // Started on another behaviour, as the enemy's death does.
  auto& owner = *root->addComponent<ReadyCounter>();
  owner.startRoutineOn(b.object(), b.FlickerOut(1.0f));
  simulate(0.9);
  EXPECT_TRUE(r->enabled());
  int toggles = 0;
  bool last = r->enabled();
  // 110 frames are about 1.83 s, which ends at about 2.73 s, before the 1 s delay and 2 s of
  // blinking are over at 3 s. The 0.4 s simulated afterwards passes that point.
  for (int i = 0; i < 60 * 2 - 10; ++i) {
    step();
    // The comma keeps both updates under the one if.
    if (r->enabled() != last) ++toggles, last = r->enabled();
  }
  EXPECT_GT(toggles, 10) << "it blinks";
  EXPECT_TRUE(unitRef.alive());
  simulate(0.4);
  EXPECT_FALSE(unitRef.alive());
}

TEST_F(Bridge, StateMachineFunctionsSendsReadyOnlyForMarkedStatesWhenAsked) {
  for (bool notify : {false, true}) {
    world = std::make_unique<World>(WorldConfig{1, true});
    SceneObject& gfx = spawn("Gfx");
    auto ctl = std::make_shared<AnimatorController>();
    ctl->addParameter({"Go", ParamType::Trigger, 0});
    StateDef a;
    a.name = "A";
    a.notifyOnExit = true;
    StateDef b;
    b.name = "B";
    StateDef c;
    c.name = "C";
    ctl->addState(a);
    ctl->addState(b);
    ctl->addState(c);
    TransitionDef ab;
    // States and parameters are named by index in the order they were added: from A (0) to B (1)
    // when parameter 0, "Go", is set.
    ab.from = 0, ab.to = 1, ab.conditions = {{0, CondOp::TriggerSet, 0}};
    TransitionDef bc;
    bc.from = 1, bc.to = 2, bc.conditions = {{0, CondOp::TriggerSet, 0}};
    ctl->addTransition(ab);
    ctl->addTransition(bc);
    auto* anim = gfx.addComponent<Animator>();
    anim->setController(ctl);
    auto* smf = gfx.addComponent<StateMachineFunctions>();
    smf->NotifyAnimatorOnFinish = notify;
    auto* counter = gfx.addComponent<ReadyCounter>();
    // Lets the animator start in A before the first trigger is set.
    step();
    anim->setTrigger("Go");  // leaves A (marked)
    step();
    // The trigger is set again because taking the first transition used it up. Leaving B must not
    // add to the count, so it stays at 1 and not 2 when notifying is on.
    anim->setTrigger("Go");  // leaves B (not marked)
    step();
    EXPECT_EQ(anim->currentStateName(), "C");
    EXPECT_EQ(counter->readies, notify ? 1 : 0) << "NotifyAnimatorOnFinish " << notify;
  }
}

}  // namespace
