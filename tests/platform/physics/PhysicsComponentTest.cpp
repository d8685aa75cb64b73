/*
 * Puts rigid bodies and colliders on scene objects in a headless world and checks what comes back
 * through transforms, trigger callbacks, spatial queries and the log. Small behaviours stand in
 * for gameplay: one records trigger enters, one drives a velocity, one moves a transform directly.
 * Each test builds its objects with the fixture's helpers, advances frames, then changes something
 * and checks again. The order of change, step and check matters: a check placed straight after a
 * change demands an immediate effect, while a step in between allows the change to arrive with the
 * next simulation step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "testing/HeadlessWorld.h"

namespace kb::test {

/// Remembers the names of the objects whose colliders it met.
class TriggerRecorder : public Behaviour {
  KB_COMPONENT(TriggerRecorder, Behaviour)
 public:
  // Kept in order of meeting and with duplicates, so comparing the whole list also fails on a
  // second enter for the same object.
  std::vector<std::string> met;
  void onTriggerEnter(Collider& other) override { met.push_back(other.object().name()); }
};
KB_DEFINE_COMPONENT(TriggerRecorder, "test.TriggerRecorder")
void TriggerRecorder::describe(TypeBuilder<TriggerRecorder>&) {}

/// Sets its rigid body's horizontal velocity every physics step, as gameplay does.
class Walker : public Behaviour {
  KB_COMPONENT(Walker, Behaviour)
 public:
  Vec3 speed{2.0f, 0.0f, 0.0f};
  // Running in the physics step rather than per frame renews the speed before friction or a
  // contact can wear it down over several steps.
  void onPhysicsStep() override {
    // Used without a null check, so the object must already have a RigidBody when the first
    // physics step runs.
    RigidBody* rb = getComponent<RigidBody>();
    // The vertical part is read back from the body; writing 0 there would cancel gravity at each
    // step and the walker would never fall.
    rb->setVelocity(Vec3(speed.x, rb->velocity().y, speed.z));
  }
};
KB_DEFINE_COMPONENT(Walker, "test.Walker")
void Walker::describe(TypeBuilder<Walker>&) {}

/// Moves and turns its object every frame, or every physics step (no physics of its own).
class Mover : public Behaviour {
  KB_COMPONENT(Mover, Behaviour)
 public:
  Vec3 step{0.0f};
  float turnDegrees = 0.0f;
  // Selects which of the two hooks calls move(), so a step is never applied twice in one frame by
  // both hooks.
  bool everyPhysicsStep = false;
  void onFrame() override {
    if (!everyPhysicsStep) move();
  }
  void onPhysicsStep() override {
    if (everyPhysicsStep) move();
  }
  void move() {
    // The step is added to the local position, so under a parent it is measured in the parent's
    // frame.
    transform().setLocalPosition(transform().localPosition() + step);
    transform().rotate(Vec3(0.0f, turnDegrees, 0.0f));
  }
};
KB_DEFINE_COMPONENT(Mover, "test.Mover")
void Mover::describe(TypeBuilder<Mover>&) {}

namespace {

class PhysicsScene : public HeadlessWorld {
 protected:
  // No RigidBody is added, which makes the box static. The size goes into the collider and the
  // object's scale is left alone, so tests can scale it separately.
  SceneObject& box(std::string name, Vec3 centre, Vec3 size, bool trigger = false) {
    SceneObject& o = spawn(std::move(name));
    o.transform().setPosition(centre);
    auto* c = o.addComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
  /// Ground 40 x 1 x 8 whose top is y = 0.
  SceneObject& ground() { return box("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 8)); }
  /// Character: capsule 0.3 x 1.8 with its feet at the object's origin.
  SceneObject& character(std::string name, Vec3 feet, Transform* parent = nullptr) {
    SceneObject& o = spawn(std::move(name), parent);
    o.transform().setPosition(feet);
    auto* rb = o.addComponent<RigidBody>();
    // Contacts push on the capsule's side and rounded end; with rotation free it could topple and
    // its feet would leave the object's origin.
    rb->freezeRotation = true;
    // The body stays awake while standing still, so it responds when the ground under it is
    // disabled or its layer changes.
    rb->noSleep = true;
    auto* c = o.addComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 1.8f;
    // Half the height of 1.8, which puts the capsule's lowest point at local y = 0. A character at
    // rest on the ground therefore has position y = 0.
    c->centre = Vec3(0, 0.9f, 0);
    return o;
  }
  // Names come in the order the query returns them, and callers compare them as ordered lists.
  // Without a mask the query uses its default layers, which leave out layer 2.
  std::vector<std::string> namesAt(Vec3 p, float radius, std::optional<uint32_t> mask = std::nullopt) {
    std::vector<std::string> names;
    for (Collider* c : Physics::overlapSphere(p, radius, mask)) names.push_back(c->object().name());
    return names;
  }
  PhysicsSystem& physics() { return w().requireSystem<PhysicsSystem>(); }
};

using Names = std::vector<std::string>;

// The walls are 1 wide and centred at x = -5.5 and 5.5, so their inner faces are at -5 and 5. The
// hero and the ball fall apart from each other, 2 m between them.
TEST_F(PhysicsScene, FallingCapsuleLandsBetweenWallsAndWalksUpToOne) {
  ground();
  box("WallLeft", Vec3(-5.5f, 2, 0), Vec3(1, 4, 8));
  box("WallRight", Vec3(5.5f, 2, 0), Vec3(1, 4, 8));
  SceneObject& hero = character("Hero", Vec3(0, 3, 0));
  SceneObject& ball = spawn("Ball");
  ball.transform().setPosition(Vec3(-2, 2, 0));
  ball.addComponent<RigidBody>();
  ball.addComponent<SphereCollider>()->radius = 0.25f;

  // Everything has to settle first: the checks below expect resting heights, and the walk must
  // start from the ground.
  simulate(2.0);
  EXPECT_NEAR(hero.transform().position().y, 0.0f, 0.01f) << "feet on the ground";
  EXPECT_NEAR(hero.transform().position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.01f);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();

  auto& walker = *hero.addComponent<Walker>();
  walker.speed = Vec3(3, 0, 0);
  // At 3 m/s for 3 s the hero would cover 9 m, far beyond the wall, so ending at 4.7 can only come
  // from being stopped.
  simulate(3.0);
  // Stopped by the right wall: its face is at x = 5, the capsule radius 0.3.
  EXPECT_NEAR(hero.transform().position().x, 4.7f, 0.02f);
  EXPECT_NEAR(hero.transform().position().y, 0.0f, 0.02f);
  EXPECT_NEAR(angleBetween(hero.transform().rotation(), identityQuat()), 0.0f, 0.01f);
}

// The zone covers x from 2.5 to 3.5 and the hero walks along x at the default 2 m/s, so it enters,
// crosses and leaves within the 4 s.
TEST_F(PhysicsScene, WalkerAndZoneEachGetOneEnter) {
  ground();
  // The gap keeps the ground's box out of the zone, leaving the hero as the one collider that can
  // meet it.
  SceneObject& zone = box("Zone", Vec3(3, 1.1f, 0), Vec3(1, 2, 1), true);  // floats 0.1 above the ground
  auto& zoneLog = *zone.addComponent<TriggerRecorder>();
  SceneObject& hero = character("Hero", Vec3(0, 0, 0));
  hero.addComponent<Walker>();
  auto& heroLog = *hero.addComponent<TriggerRecorder>();
  simulate(4.0);
  EXPECT_GT(hero.transform().position().x, 7.0f) << "walked through the trigger";
  EXPECT_EQ(zoneLog.met, Names{"Hero"});
  // The hero also touches the ground all the way; the exact list shows that a solid contact does
  // not count as a trigger enter.
  EXPECT_EQ(heroLog.met, Names{"Zone"});
}

// Two ways of moving a kinematic body are covered: the cart's own transform changes every frame,
// while the enemy is moved only through its parent, once per physics step.
TEST_F(PhysicsScene, KinematicMoverAndACarriedBodyEnterOnceAndFollowTheirObjects) {
  SceneObject& zone = box("Zone", Vec3(0, 1, 0), Vec3(1, 2, 1), true);
  auto& zoneLog = *zone.addComponent<TriggerRecorder>();

  SceneObject& cart = spawn("Cart");
  cart.transform().setPosition(Vec3(-4, 1, 0));
  cart.addComponent<RigidBody>()->isKinematic = true;
  cart.addComponent<SphereCollider>()->radius = 0.3f;
  cart.addComponent<Mover>()->step = Vec3(0.05f, 0, 0);
  auto& cartLog = *cart.addComponent<TriggerRecorder>();

  // A hand swings round (no physics of its own, moved before each simulation step) carrying an enemy.
  SceneObject& hand = spawn("Hand");
  hand.transform().setPosition(Vec3(0, 1, 4));
  auto& swing = *hand.addComponent<Mover>();
  swing.step = Vec3(0, 0, -0.06f);
  swing.turnDegrees = 1.5f;
  swing.everyPhysicsStep = true;
  SceneObject& enemy = spawn("Enemy", &hand.transform());
  // The hand is at y = 1, so one metre below it puts the enemy's feet at y = 0. The 0.5 offset
  // makes the turning hand swing the enemy on an arc, so a body pose that ignored the parent's
  // rotation would fail the check in the loop.
  enemy.transform().setLocalPosition(Vec3(0, -1, 0.5f));
  enemy.addComponent<RigidBody>()->isKinematic = true;
  auto* capsule = enemy.addComponent<CapsuleCollider>();
  capsule->radius = 0.3f;
  capsule->height = 1.8f;
  capsule->centre = Vec3(0, 0.9f, 0);
  auto& enemyLog = *enemy.addComponent<TriggerRecorder>();

  int checked = 0;
  for (int i = 0; i < 240; ++i) {
    // A frame need not contain a physics step. Comparing the counter before and after picks out
    // the frames in which the body's pose was updated.
    const int64_t steps = w().clock().physicsStepCount();
    step();
    if (w().clock().physicsStepCount() == steps) continue;
    // The body stood where its object was when the step ran (the hand had just moved).
    const Vec3 expect = enemy.transform().transformPoint(capsule->centre);
    // The capsule stands upright and the hand turns about y only, so the centre of its bounds is
    // the capsule's own centre and can be compared directly.
    ASSERT_NEAR(glm::length(capsule->bounds().centre() - expect), 0.0f, 1e-4f) << "frame " << i;
    ++checked;
  }
  // Guards the loop itself: if frames were skipped as having no physics step, the pose check could
  // pass without having run.
  EXPECT_GT(checked, 100);
  EXPECT_LT(enemy.transform().position().z, -4.0f) << "carried right through the zone";
  // The inner parentheses keep the comma in the list from splitting the macro's arguments. The
  // order is the order of entering.
  EXPECT_EQ(zoneLog.met, (Names{"Cart", "Enemy"}));
  EXPECT_EQ(cartLog.met, Names{"Zone"});
  EXPECT_EQ(enemyLog.met, Names{"Zone"});
  // 240 frames of 0.05 from x = -4 lead to about x = 8, so a cart held up by the zone would fall
  // short.
  EXPECT_GT(cart.transform().position().x, 4.0f) << "kinematic bodies pass through, not pushed";
}

// No step is taken after the first three, so each query below must see the preceding change by
// itself.
TEST_F(PhysicsScene, ObjectLayerAndColliderEnabledTakeEffectAtOnce) {
  SceneObject& crate = box("Crate", Vec3(0, 0, 0), Vec3(1));
  step(3);
  // Query masks hold one bit per layer: layer 0 is bit 0 and layer 8 is bit 8.
  const uint32_t layer0 = 1u << 0, enemy = 1u << 8;
  EXPECT_EQ(namesAt(Vec3(0), 0.1f, layer0), Names{"Crate"});
  crate.setLayer(8);
  EXPECT_TRUE(namesAt(Vec3(0), 0.1f, layer0).empty());
  EXPECT_EQ(namesAt(Vec3(0), 0.1f, enemy), Names{"Crate"});
  const auto ray = Physics::raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, enemy);
  ASSERT_TRUE(ray.has_value());
  EXPECT_EQ(ray->collider->object().name(), "Crate");
  // The ray starts at y = 5 and the unit crate's top is at y = 0.5, which leaves 4.5.
  EXPECT_NEAR(ray->distance, 4.5f, 1e-4f);

  crate.getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_TRUE(namesAt(Vec3(0), 0.1f).empty());
  EXPECT_FALSE(Physics::raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10).has_value());
  crate.getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_EQ(namesAt(Vec3(0), 0.1f), Names{"Crate"});
  crate.setActive(false);
  EXPECT_TRUE(namesAt(Vec3(0), 0.1f).empty());
  crate.setActive(true);
  crate.getComponent<BoxCollider>()->isTrigger = true;
  // The crate is now a trigger. Asking to ignore triggers drops it, while the default query on the
  // next line still finds it.
  EXPECT_TRUE(Physics::overlapSphere(Vec3(0), 0.1f, std::nullopt, QueryTriggers::Ignore).empty());
  EXPECT_EQ(Physics::overlapSphere(Vec3(0), 0.1f).size(), 1u);
  // "Ignore Raycast" is left out unless asked for.
  crate.setLayer(2);
  EXPECT_TRUE(namesAt(Vec3(0), 0.1f).empty());
  EXPECT_EQ(namesAt(Vec3(0), 0.1f, 1u << 2), Names{"Crate"});
}

// The ground and Other stay on layer 0, so Other serves as the control: it must keep standing
// while the hero, on a layer that ignores Default, drops.
TEST_F(PhysicsScene, LayerChangeAndDisabledGroundChangeCollisionsAtTheNextStep) {
  PhysicsLayers layers;
  ASSERT_TRUE(layers.loadText(R"({"layers": [{"index": 0, "name": "Default"}, {"index": 13, "name": "Ghost"}],
                                  "ignoredPairs": [["Ghost", "Default"]]})",
                              "test"));
  physics().setLayers(layers);
  EXPECT_EQ(w().layers().nameOf(13), "Ghost");
  SceneObject& floor = ground();
  SceneObject& hero = character("Hero", Vec3(0, 0, 0));
  SceneObject& other = character("Other", Vec3(3, 0, 0));
  simulate(0.5);
  ASSERT_NEAR(hero.transform().position().y, 0.0f, 0.01f);
  // Changed while the hero is resting on the ground, so an existing contact has to be given up,
  // not just a new one refused.
  hero.setLayer(13);
  simulate(0.5);
  EXPECT_LT(hero.transform().position().y, -0.5f) << "falls through the ground";
  EXPECT_NEAR(other.transform().position().y, 0.0f, 0.01f);
  // Other has not moved or changed layer; only the support beneath it goes, and it must still
  // begin to fall.
  floor.getComponent<BoxCollider>()->setEnabled(false);
  simulate(0.5);
  EXPECT_LT(other.transform().position().y, -0.5f);
}

// Two lanes run side by side, at z = 0 and z = 2. In each a walker crosses a ball of the same
// size, and only the ball's layer differs, so the pushed crate proves that the untouched item is
// due to its layer.
TEST_F(PhysicsScene, AStaticOnlyLayerRestsOnTheGroundAndAgainstWallsButNoMovingBodyPushesIt) {
  PhysicsLayers layers;
  ASSERT_TRUE(layers.loadText(R"({"layers": [{"index": 0, "name": "Default"}, {"index": 12, "name": "Item"}],
                                  "staticOnly": ["Item"]})",
                              "test"));
  physics().setLayers(layers);
  ground();
  box("Wall", Vec3(-3.5f, 1, 0), Vec3(1, 2, 8));
  // A walking body on Default (where dead units go) passes right through the item's place.
  SceneObject& body = character("Body", Vec3(3, 0, 0));
  // At 2 m/s from x = 3 the body reaches the item's place after 1.5 s and then has as long again
  // to get beyond x = -1.5.
  body.addComponent<Walker>()->speed = Vec3(-2, 0, 0);
  SceneObject& item = spawn("Item");
  item.setLayer(12);
  item.transform().setPosition(Vec3(0, 1, 0));
  item.addComponent<RigidBody>();
  item.addComponent<SphereCollider>()->radius = 0.25f;
  // A second item on Default is shoved along: the same walk does push what is not static-only.
  SceneObject& crate = spawn("Crate");
  crate.transform().setPosition(Vec3(0, 0.25f, 2));
  crate.addComponent<RigidBody>();
  crate.addComponent<SphereCollider>()->radius = 0.25f;
  SceneObject& pusher = character("Pusher", Vec3(3, 0, 2));
  pusher.addComponent<Walker>()->speed = Vec3(-2, 0, 0);

  simulate(3.0);
  EXPECT_NEAR(item.transform().position().y, 0.25f, 0.01f) << "rests on the ground";
  EXPECT_NEAR(item.transform().position().x, 0.0f, 0.01f) << "the body walked through without moving it";
  EXPECT_LT(body.transform().position().x, -1.5f) << "and the body was not stopped by it";
  EXPECT_LT(crate.transform().position().x, -0.5f) << "a body on another layer is pushed";

  // Thrown at the wall, the item stops against it.
  item.getComponent<RigidBody>()->setVelocity(Vec3(-6, 0, 0));
  simulate(2.0);
  EXPECT_GT(item.transform().position().x, -3.1f) << "static walls still stop it";
  EXPECT_NEAR(item.transform().position().y, 0.25f, 0.05f);

  LogCapture log;
  PhysicsLayers bad;
  EXPECT_TRUE(
      bad.loadText(R"({"layers": [{"index": 1, "name": "A"}], "staticOnly": ["Zed", 3, "A"]})", "bad.json"));
  // Two of the three entries are rejected: "Zed" names no layer and 3 is not a string. "A" is
  // still accepted, so the mask has just bit 1 set and the load succeeds.
  EXPECT_EQ(log.count("CONTENT: bad.json at /staticOnly/"), 2) << log.text();
  EXPECT_EQ(bad.staticOnlyMask(), 1u << 1);
  // A single bad entry is skipped, but a staticOnly value that is not a list fails the whole load.
  EXPECT_FALSE(bad.loadText(R"({"layers": [], "staticOnly": "A"})", "bad.json"));
}

// The three boxes overlap around the origin: A spans x from -0.5 to 0.5, B from 0 to 1 and C from
// -1 to 0. One small sphere there touches all of them, so each removal shortens the list by one
// name.
TEST_F(PhysicsScene, DestroyedObjectsNeverAppear) {
  SceneObject& a = box("A", Vec3(0), Vec3(1));
  SceneObject& b = box("B", Vec3(0.5f, 0, 0), Vec3(1));
  SceneObject& c = box("C", Vec3(-0.5f, 0, 0), Vec3(1));
  step(3);
  EXPECT_EQ(namesAt(Vec3(0), 0.2f), (Names{"A", "B", "C"}));
  // destroyNow must show in the very next query; destroy, used for C and for A's collider, is
  // deferred, so a step comes before those checks.
  w().destroyNow(b);
  EXPECT_EQ(namesAt(Vec3(0), 0.2f), (Names{"A", "C"}));
  w().destroy(c);
  step();
  EXPECT_EQ(namesAt(Vec3(0), 0.2f), Names{"A"});
  // Only the collider is destroyed and the object lives on, so its body has to go with the
  // component, not with the object.
  w().destroy(*a.getComponent<BoxCollider>());
  step();
  EXPECT_TRUE(namesAt(Vec3(0), 0.2f).empty());
  // This test creates no ground, so zero means that the backend has released the bodies of all
  // three boxes.
  EXPECT_EQ(physics().backend().bodyCount(), 0);
}

TEST_F(PhysicsScene, RigidBodyVelocityForcesGravityAndTeleports) {
  SceneObject& o = spawn("Ball");
  o.transform().setPosition(Vec3(0, 10, 0));
  auto& rb = *o.addComponent<RigidBody>();
  rb.useGravity = false;
  rb.mass = 2.0f;
  o.addComponent<SphereCollider>();
  rb.setVelocity(Vec3(1, 0, 0));  // before the body is simulated: kept and applied
  // An impulse changes velocity by impulse / mass: 4 / 2 = 2 m/s along z, which gives z = 2 after
  // one second. It adds to the velocity just set and leaves x at 1.
  rb.addForce(Vec3(0, 0, 4), ForceMode::Impulse);
  simulate(1.0);
  EXPECT_NEAR(o.transform().position().x, 1.0f, 0.03f);
  EXPECT_NEAR(o.transform().position().z, 2.0f, 0.05f);
  EXPECT_NEAR(rb.velocity().z, 2.0f, 1e-4f);
  EXPECT_NEAR(o.transform().position().y, 10.0f, 1e-4f);

  rb.setVelocity(Vec3(0));
  rb.useGravity = true;
  // One second at -2 m/s² from rest gives the -2 m/s expected below.
  Physics::setGravity(Vec3(0, -2, 0));
  simulate(1.0);
  EXPECT_NEAR(rb.velocity().y, -2.0f, 0.05f);

  // The simulation normally writes a dynamic body's pose to its object; here the write goes the
  // other way and must win. Velocity and gravity are zeroed so that any distance from the target
  // means the old pose came back.
  o.transform().setPosition(Vec3(20, 0, 0));  // gameplay teleports it
  rb.setVelocity(Vec3(0));
  Physics::setGravity(Vec3(0));
  step(3);
  EXPECT_NEAR(glm::length(o.transform().position() - Vec3(20, 0, 0)), 0.0f, 1e-3f);
  EXPECT_EQ(Physics::gravity(), Vec3(0));
}

TEST_F(PhysicsScene, ANonFiniteVelocityOrForceIsRefusedNamingTheObject) {
  // The parent is there for the log check: messages name the object by its path, Enemy_3/Body.
  SceneObject& parent = spawn("Enemy_3");
  SceneObject& o = spawn("Body", &parent.transform());
  auto& rb = *o.addComponent<RigidBody>();
  rb.useGravity = false;
  o.addComponent<SphereCollider>();
  rb.setVelocity(Vec3(1, 0, 0));
  step();
  // Created after the valid velocity has been simulated, so the counts cover the refused calls.
  LogCapture log;
  for (int frame = 0; frame < 60; ++frame) {
    rb.setVelocity(Vec3(std::nanf(""), 0, 0));
    rb.addForce(Vec3(0, std::numeric_limits<float>::infinity(), 0), ForceMode::Impulse);
    step();
  }
  // Sixty frames with one bad call each give sixty messages: every refusal is reported, with no
  // suppression of repeats.
  EXPECT_EQ(log.count("PHYSICS: [Enemy_3/Body] velocity (nan, 0, 0) is not finite, ignored"), 60)
      << log.text();
  EXPECT_EQ(log.count("PHYSICS: [Enemy_3/Body] force (0, inf, 0) is not finite, ignored"), 60) << log.text();
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f) << "the last good velocity stays";
  EXPECT_TRUE(std::isfinite(o.transform().position().y));
}

TEST_F(PhysicsScene, ScaleAndFieldsReachTheSimulationAtTheNextStep) {
  SceneObject& o = box("Crate", Vec3(0, 5, 0), Vec3(1, 2, 1));
  // Collider size and object scale multiply per axis: (1, 2, 1) by (2, 1, 3) gives bounds of (2,
  // 2, 3).
  o.transform().setLocalScale(Vec3(2, 1, 3));
  step(3);
  Bounds b = o.getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.size().x, 2.0f, 1e-5f);
  EXPECT_NEAR(b.size().y, 2.0f, 1e-5f);
  EXPECT_NEAR(b.size().z, 3.0f, 1e-5f);
  o.getComponent<BoxCollider>()->centre = Vec3(0, 1, 0);
  o.getComponent<BoxCollider>()->size = Vec3(1);
  // Brings the new fields into the simulation without advancing time. The centre becomes 5 + 1 = 6
  // in y, and the unit size is still scaled to 3 in z.
  Physics::syncTransforms();
  b = o.getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.centre().y, 6.0f, 1e-5f);
  EXPECT_NEAR(b.size().z, 3.0f, 1e-5f);
}

// [SECTION] What the physics keeps between steps: each collider's rigid body and role, and its pose
// while nothing moves it. Every change below must still reach the simulation at the next step.

TEST_F(PhysicsScene, AStaticColliderMovedByHandOrByItsParentIsFoundWhereItIsNow) {
  SceneObject& rack = spawn("Rack");
  SceneObject& shelf = box("Shelf", Vec3(0, 1, 0), Vec3(1, 0.2f, 1));
  shelf.transform().setParent(&rack.transform());
  step(3);  // several steps without a move: the collider's pose is reused
  EXPECT_EQ(namesAt(Vec3(0, 1, 0), 0.05f), Names{"Shelf"});
  shelf.transform().setPosition(Vec3(3, 1, 0));
  step();
  EXPECT_TRUE(namesAt(Vec3(0, 1, 0), 0.05f).empty());
  EXPECT_EQ(namesAt(Vec3(3, 1, 0), 0.05f), Names{"Shelf"}) << "moved by hand";
  rack.transform().setPosition(Vec3(0, 0, 5));
  step();
  EXPECT_EQ(namesAt(Vec3(3, 1, 5), 0.05f), Names{"Shelf"}) << "moved with its parent";
  // With the rack still at the origin the shelf was placed at x = 3, which is therefore its local
  // x. Doubling the parent's scale moves it to x = 6 and doubles its width to 2.
  rack.transform().setLocalScale(Vec3(2));
  step();
  const Bounds b = shelf.getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.size().x, 2.0f, 1e-5f) << "scaled with its parent";
  EXPECT_NEAR(b.centre().x, 6.0f, 1e-4f);
}

TEST_F(PhysicsScene, AStaticColliderMadeDynamicFallsAndIsStaticAgainOnceItsBodyIsDestroyed) {
  ground();
  SceneObject& crate = box("Crate", Vec3(0, 3, 0), Vec3(1));
  auto* collider = crate.getComponent<BoxCollider>();
  step(5);
  // The body handle is fetched from the collider anew at each check, so the test does not depend
  // on a handle surviving the change between static and dynamic.
  EXPECT_EQ(physics().backend().motionType(collider->body()), MotionType::Static);
  EXPECT_FLOAT_EQ(crate.transform().position().y, 3.0f);
  auto* rb = crate.addComponent<RigidBody>();
  step(20);
  EXPECT_EQ(physics().backend().motionType(collider->body()), MotionType::Dynamic);
  // Saved before the rigid body goes, since it is the height at which the crate must then stay.
  const float fallen = crate.transform().position().y;
  EXPECT_LT(fallen, 2.5f) << "a rigid body added to a static collider's object makes it fall";
  w().destroyNow(*rb);
  step(10);
  EXPECT_EQ(physics().backend().motionType(collider->body()), MotionType::Static);
  EXPECT_FLOAT_EQ(crate.transform().position().y, fallen) << "without its body the crate stays where it is";
  // Static again, it still follows its object.
  crate.transform().setPosition(Vec3(4, 1, 0));
  step();
  EXPECT_EQ(namesAt(Vec3(4, 1, 0), 0.05f), Names{"Crate"});
}

// One collider carries the rigid body: the first enabled solid one in order of adding, or an
// enabled trigger if no solid one is left. mainCollider() reflects a change at once, whereas the
// backend's motion types are checked only after a step.
TEST_F(PhysicsScene, TheCarryingColliderFollowsTriggerEnabledAndComponentChanges) {
  SceneObject& o = spawn("Thing");
  o.transform().setPosition(Vec3(0, 10, 0));
  auto* rb = o.addComponent<RigidBody>();
  rb->useGravity = false;
  auto* first = o.addComponent<SphereCollider>();
  step();
  auto motion = [&](Collider* c) { return physics().backend().motionType(c->body()); };
  EXPECT_EQ(motion(first), MotionType::Dynamic) << "an only collider carries the body";
  EXPECT_EQ(rb->mainCollider(), first);
  first->setEnabled(false);
  EXPECT_EQ(rb->mainCollider(), nullptr) << "a disabled only collider carries nothing";
  first->setEnabled(true);
  auto* second = o.addComponent<BoxCollider>();
  step();
  EXPECT_EQ(motion(first), MotionType::Dynamic);
  EXPECT_EQ(motion(second), MotionType::Kinematic) << "a second collider follows the first";
  first->isTrigger = true;  // non-triggers carry before triggers
  step();
  EXPECT_EQ(rb->mainCollider(), second);
  EXPECT_EQ(motion(second), MotionType::Dynamic);
  EXPECT_EQ(motion(first), MotionType::Kinematic);
  auto* third = o.addComponent<SphereCollider>();
  second->setEnabled(false);
  EXPECT_EQ(rb->mainCollider(), third) << "the first enabled solid one carries";
  // Destruction is deferred, so the third collider still carries the body until the step below
  // ends the frame.
  w().destroy(*third);  // gone at the frame's end
  EXPECT_EQ(rb->mainCollider(), third);
  step();
  EXPECT_EQ(rb->mainCollider(), first) << "with no solid one left enabled, the trigger carries";
  // The second collider is solid, so it takes over from the trigger without waiting for a step.
  second->setEnabled(true);
  EXPECT_EQ(rb->mainCollider(), second);
  step();
  // Solid again and added earliest, the first collider would carry the body; destroying it
  // straight away tests the loss of a collider with that claim.
  first->isTrigger = false;
  w().destroyNow(*first);
  step();
  EXPECT_EQ(rb->mainCollider(), second) << "the one left carries the body";
  EXPECT_EQ(motion(second), MotionType::Dynamic);
  rb->setVelocity(Vec3(1, 0, 0));
  // At 1 m/s without gravity half a second moves the object 0.5, which shows that the remaining
  // collider's body drives the transform.
  simulate(0.5f);
  EXPECT_NEAR(o.transform().position().x, 0.5f, 0.03f) << "and moves the object";
}

/// Reads fields like the content loader, reporting errors.
struct FieldReader : ReadContext {
  // Gathers messages instead of failing on the spot, so a test can require that there were none.
  std::vector<std::string> errors;
  void error(std::string_view m) override { errors.emplace_back(m); }
  // The path is dropped because tests look only at whether errors occurred. The resolvers below
  // return nothing, which is enough for fields that are numbers, vectors and flags.
  void pushPath(std::string_view) override {}
  void popPath() override {}
  SceneObject* resolveObject(std::string_view) override { return nullptr; }
  SceneObject* resolveTemplate(std::string_view) override { return nullptr; }
  std::string resolveAssetPath(std::string_view) override { return {}; }
};

TEST_F(PhysicsScene, ComponentsAreDescribedForContentByName) {
  // Has to come before the lookups by name in the loop.
  registerPhysicsTypes();
  const struct {
    const char* type;
    const char* json;
  } cases[] = {
      {"CapsuleCollider",
       R"({"centre": [0, 0.8, 0], "radius": 0.4, "height": 1.6, "isTrigger": true, "enabled": false})"},
      {"BoxCollider", R"({"centre": [1, 2, 3], "size": [2, 1, 0.5], "isTrigger": false})"},
      {"SphereCollider", R"({"radius": 0.75})"},
      {"RigidBody", R"({"mass": 70, "useGravity": false, "isKinematic": true, "freezeRotation": true,
                        "noSleep": true, "friction": 0.2})"},
  };
  for (const auto& c : cases) {
    const TypeInfo* type = TypeRegistry::find(c.type);
    // Asserted because the type is dereferenced just below; a missing registration ends the test
    // with the type's name.
    ASSERT_NE(type, nullptr) << c.type;
    SceneObject& o = w().createPrototype(c.type);
    Component* comp = o.addComponent(*type);
    ASSERT_NE(comp, nullptr);
    FieldReader reader;
    const Json authored = Json::parse(c.json);
    EXPECT_TRUE(readFields(*type, comp, authored, reader)) << c.type;
    EXPECT_TRUE(reader.errors.empty()) << c.type;
    // Writing back checks that every authored key is also a field that gets written. Only the keys
    // are compared here; values are checked for the capsule further down.
    const Json written = writeFields(*type, comp);
    for (const auto& [key, value] : authored.items())
      EXPECT_TRUE(written.contains(key)) << c.type << " " << key;
  }
  SceneObject& o = w().createPrototype("Check");
  auto* capsule = o.addComponent<CapsuleCollider>();
  FieldReader reader;
  // Depends on the capsule being the first entry of the table; the expected values below are those
  // of its JSON.
  ASSERT_TRUE(readFields(CapsuleCollider::staticType(), capsule, Json::parse(cases[0].json), reader));
  EXPECT_EQ(capsule->radius, 0.4f);
  EXPECT_EQ(capsule->height, 1.6f);
  EXPECT_EQ(capsule->centre, Vec3(0, 0.8f, 0));
  EXPECT_TRUE(capsule->isTrigger);
  EXPECT_FALSE(capsule->enabled());
}

}  // namespace
}  // namespace kb::test
