// The small world behaviours on their own: drop-table draws, a breakable's reaction to a blow, the
// projectile's flight, timed removal, the flicker, the blob shadow and the rotator.

#include <gtest/gtest.h>

#include "platform/content/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/BlobShadow.h"
#include "testing/HeadlessWorld.h"
#include "world/BreakableObject.h"
#include "world/FlickerEffect.h"
#include "world/PickupBob.h"
#include "world/Projectile.h"
#include "world/Rotate_Around.h"
#include "world/SimpleBlobShadow.h"
#include "world/TimeToLive.h"

using namespace kb;

namespace {

// Tests small world behaviours in an otherwise empty world, with objects built by hand and no
// scene loaded. A test spawns an object, adds the component, sets its fields before the first
// step, then steps the world and reads transforms, active flags, logs or the number of roots.
// Breakables are struck by calling Hit directly, and their drops are told apart by the names the
// helper gives to the table rows. Time runs at 60 steps a second, which the expected distances and
// angles rely on.
class WorldEffects : public test::HeadlessWorld {
 protected:
  // Prototypes serve as sources for spawning and must not appear among the root objects, since
  // tests expect a count of 0 while the prototype exists.
  SceneObject& prototype(const char* name) { return w().createPrototype(name); }
  // Row i drops an object named "Item" plus i, with weights[i] as its chance; an empty list gives
  // an empty table.
  BreakableObject& breakable(std::vector<int> weights) {
    auto& b = spawnWith<BreakableObject>("Prop");
    for (std::size_t i = 0; i < weights.size(); ++i) {
      SpawItemClass row;
      row.spawnItem = &prototype(("Item" + std::to_string(i)).c_str());
      row.spawnChance = weights[i];
      b.mySpawnItemList.push_back(row);
    }
    return b;
  }
  int countRoots(const std::string& name) const {
    int n = 0;
    // Destruction is completed later, so objects already marked for it are left out.
    for (SceneObject* o : world->rootObjects()) n += o->name() == name && !o->isPendingDestroy();
    return n;
  }
};

TEST_F(WorldEffects, DrawsFollowTheWeightsOfTheDropTable) {
  struct Case {
    std::vector<int> weights;
    std::vector<double> shares;  ///< expected share of each row
  };
  const std::vector<Case> cases = {
      {{3, 1}, {0.75, 0.25}},
      {{0, 5}, {0.0, 1.0}},
      {{2, 0, 2}, {0.5, 0.0, 0.5}},
      {{7}, {1.0}},
  };
  for (const Case& c : cases) {
    BreakableObject& b = breakable(c.weights);
    std::vector<int> seen(c.weights.size(), 0);
    // With 4000 draws the spread of a share is at most about 0.008, so the tolerance of 0.03
    // leaves room for chance but still tells the weights apart.
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
      const int row = b.Index_Random_SpawnItem();
      ASSERT_GE(row, 0);
      ASSERT_LT(row, static_cast<int>(seen.size()));
      ++seen[static_cast<std::size_t>(row)];
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
      // A row of weight 0 must not be drawn even once; the tolerance below alone would let about
      // 120 such draws pass.
      if (c.shares[i] == 0.0) {
        EXPECT_EQ(seen[i], 0) << "row " << i << " weighs 0";
      }
      EXPECT_NEAR(seen[i] / double(n), c.shares[i], 0.03) << "row " << i;
    }
  }
}

TEST_F(WorldEffects, AnEmptyOrAllZeroTableDropsNothingAndSaysSoOnce) {
  // A negative weight counts as nothing, so -2 and 0 together are as empty as no rows.
  for (std::vector<int> weights : {std::vector<int>{}, std::vector<int>{0, 0}, std::vector<int>{-2, 0}}) {
    logs.clear();
    BreakableObject& b = breakable(weights);
    DamageObject blow(3, nullptr);
    for (int i = 0; i < 3; ++i) b.Hit(blow);
    step();
    EXPECT_EQ(b.Index_Random_SpawnItem(), -1);
    EXPECT_EQ(countRoots("Item0") + countRoots("Item1"), 0);
    // Three blows and a direct draw came before this, yet the message is logged once per prop.
    EXPECT_EQ(logs.count("BreakableObject: "), 1) << logs.text();
    // The prop is removed so that the next table starts with one of its own.
    w().destroy(b.object());
    step();
  }
}

TEST_F(WorldEffects, AHitOfNoDamageNeitherSoundsNorBreaksNorDrops) {
  BreakableObject& b = breakable({1});
  b.destroyedGO = &prototype("Broken");
  b.destroyOnHit = true;
  const Ref<SceneObject> prop(&b.object());
  DamageObject none(0, nullptr);
  b.Hit(none);
  step();
  EXPECT_TRUE(prop);
  EXPECT_EQ(countRoots("Broken") + countRoots("Item0"), 0);
  DamageObject blow(1, nullptr);
  b.Hit(blow);
  b.Hit(blow);  // the same frame: it is already broken
  step();
  EXPECT_FALSE(prop) << "destroyed";
  // Two blows landed before the step, so a prop that did not remember being broken would leave two
  // of both.
  EXPECT_EQ(countRoots("Broken"), 1);
  EXPECT_EQ(countRoots("Item0"), 1);
}

TEST_F(WorldEffects, TheBrokenVersionTurnsToTheAttackersSide) {
  struct Case {
    float attackerX;
    float yaw;
  };
  // An attacker at x 0 counts as on the positive side and leaves the broken version unturned; one
  // at -3 turns it by 180 degrees.
  for (Case c : {Case{3.0f, 0.0f}, Case{0.0f, 0.0f}, Case{-3.0f, 180.0f}}) {
    BreakableObject& b = breakable({});
    b.destroyedGO = &prototype("Broken");
    b.orientToImpactDir = true;
    SceneObject& attacker = spawn("Attacker");
    attacker.transform().setPosition(Vec3(c.attackerX, 0, 0));
    DamageObject blow(1, &attacker);
    b.Hit(blow);
    SceneObject* broken = nullptr;
    // No step is needed first, as Hit creates the broken version at once.
    for (SceneObject* o : world->rootObjects())
      if (o->name() == "Broken") broken = o;
    ASSERT_NE(broken, nullptr);
    // Turning the z axis by the yaw gives z = 1 for 0 degrees and -1 for 180, which avoids
    // comparing angles that may wrap.
    const Vec3 forward = broken->transform().rotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(forward.z, c.yaw == 0.0f ? 1.0f : -1.0f, 1e-4f) << "attacker at " << c.attackerX;
    w().destroy(*broken);
    w().destroy(b.object());
    w().destroy(attacker);
    step();
  }
}

TEST_F(WorldEffects, AProjectileFliesItsDirectionAndStrikesOnlyEnemies) {
  for (DIRECTION d : {DIRECTION::Left, DIRECTION::Right}) {
    SceneObject& o = spawn("Shot");
    o.transform().setPosition(Vec3(0, 1, 0));
    auto* rb = o.addComponent<RigidBody>();
    // Without this the shot would fall as it flies.
    rb->useGravity = false;
    o.addComponent<SphereCollider>()->radius = 0.1f;
    auto* p = o.addComponent<Projectile>();
    p->direction = d;
    p->speed = 10;
    step(31);  // about half a second
    const float x = o.transform().position().x;
    // 10 units a second for about half a second is 5 units, and the numeric value of the direction
    // gives the sign.
    EXPECT_NEAR(x, 5.0f * static_cast<float>(d), 0.5f);
    // The test did not set this: the projectile turns its own collider into a trigger.
    EXPECT_TRUE(o.getComponent<SphereCollider>()->isTrigger);
    w().destroy(o);
    step();
  }
}

TEST_F(WorldEffects, AProjectileWithoutBodyOrColliderSaysWhyItCannotFlyOrStrike) {
  spawn("Bare").addComponent<Projectile>();
  // Both parts are absent, and each lack has its own message; the first must not hide the second.
  step();
  EXPECT_TRUE(logs.contains("Projectile: no RigidBody on 'Bare'; it cannot fly")) << logs.text();
  EXPECT_TRUE(logs.contains("Projectile: no collider on 'Bare'; it cannot strike")) << logs.text();
}

TEST_F(WorldEffects, APickupModelBobsWithinItsHeightAroundWhereItRests) {
  SceneObject& model = spawn("Model");
  model.transform().setLocalPosition(Vec3(0, 0.5f, 0));
  auto* bob = model.addComponent<PickupBob>();
  float low = 10, high = -10;
  // 1.6 s at 60 steps a second is 96 steps, so both extremes are passed and the model ends back at
  // its rest height.
  for (int i = 0; i < 96; ++i) {  // one period of 1.6 s
    step();
    const float y = model.transform().localPosition().y;
    low = std::min(low, y), high = std::max(high, y);
  }
  EXPECT_NEAR(high, 0.5f + bob->height, 0.005f);
  EXPECT_NEAR(low, 0.5f - bob->height, 0.005f);
  EXPECT_NEAR(model.transform().localPosition().y, 0.5f, 0.01f);
}

TEST_F(WorldEffects, TimeToLiveRemovesItsObjectAfterItsLifetime) {
  SceneObject& o = spawn("Spark");
  o.addComponent<TimeToLive>()->LifeTime = 0.5f;
  // The two checks fall on either side of the 0.5 s lifetime, at 0.45 s and 0.55 s.
  simulate(0.45);
  EXPECT_EQ(countRoots("Spark"), 1);
  simulate(0.1);
  EXPECT_EQ(countRoots("Spark"), 0);
}

TEST_F(WorldEffects, TheFlickerWaitsBlinksThenHidesAndRemoves) {
  SceneObject& root = spawn("Debris");
  SceneObject& gfx = spawn("Piece", &root.transform());
  auto* f = root.addComponent<FlickerEffect>();
  f->GFX.emplace_back(&gfx);
  f->DestroyOnFinish = true;
  // Stops just short of the 1.3 s pause. The 60 steps that follow run to 2.25 s, inside the 2 s of
  // blinking, and the last wait ends at 3.45 s, past the finish at 3.3 s.
  simulate(1.25);
  EXPECT_TRUE(gfx.activeSelf()) << "nothing blinks during the pause";
  int hidden = 0, shown = 0;
  for (int i = 0; i < 60; ++i) {
    step();
    (gfx.activeSelf() ? shown : hidden)++;
  }
  EXPECT_GT(hidden, 5);
  EXPECT_GT(shown, 5);
  simulate(1.2);  // past 1.3 + 2.0
  EXPECT_EQ(countRoots("Debris"), 0);
}

TEST_F(WorldEffects, TheBlobShadowLiesOnTheGroundAndGrowsWithHeight) {
  SceneObject& ground = spawn("Ground");
  ground.setLayer(11);
  // The box is 1 high, so a centre at -0.5 puts its top at y 0, where the shadow is expected.
  ground.transform().setPosition(Vec3(0, -0.5f, 0));
  ground.addComponent<BoxCollider>()->size = Vec3(20, 1, 20);
  SceneObject& unit = spawn("Unit");
  SceneObject& shadowObj = spawn("BlobShadow", &unit.transform());
  auto* disc = shadowObj.addComponent<BlobShadow>();
  auto* shadow = shadowObj.addComponent<SimpleBlobShadow>();
  // The mask must contain the ground's layer 11, or the shadow finds nothing to lie on.
  shadow->GroundLayerMask = 1u << 11;
  struct Case {
    float height;
    float scale;
  };
  // The expected scale is 1 + height / 2: 0.5 gives 1.25, 2 gives 2 and 6 gives 4.
  for (Case c : {Case{0.5f, 1.25f}, Case{2.0f, 2.0f}, Case{6.0f, 4.0f}}) {
    unit.transform().setPosition(Vec3(1, c.height, 2));
    step(2);
    EXPECT_TRUE(disc->enabled());
    EXPECT_NEAR(shadowObj.transform().position().y, 0.0f, 1e-3f) << c.height;
    EXPECT_NEAR(shadowObj.transform().position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(shadowObj.transform().localScale().x, c.scale, 1e-3f) << c.height;
  }
  unit.transform().setPosition(Vec3(1, 12, 2));  // the ground is beyond rayDist
  step(2);
  // The disc is disabled when no ground is found, not left at its last place, and comes back once
  // the unit is low again.
  EXPECT_FALSE(disc->enabled());
  unit.transform().setPosition(Vec3(1, 1, 2));
  step(2);
  EXPECT_TRUE(disc->enabled());
}

TEST_F(WorldEffects, TheRotatorStepsThroughItsAnglesShowingOneMarkEachThenStops) {
  SceneObject& pointer = spawn("Pointer");
  auto* r = pointer.addComponent<Rotate_Around>();
  r->isRot_From_To_Enable = true;
  // The angles are targets taken in order. At 100 degrees a second a step turns about 1.67
  // degrees, so 90 is reached after some 54 steps, well within the limit of 120.
  r->Angles = {90.0f, 180.0f};
  r->RotateSpeed = 100.0f;
  SceneObject& mark0 = spawn("Mark0");
  SceneObject& mark1 = spawn("Mark1");
  SceneObject& hide = spawn("Hide");
  SceneObject& show = spawn("Show");
  show.setActive(false);
  r->Obj_Flipflop = {Ref<SceneObject>(&mark0), Ref<SceneObject>(&mark1)};
  r->Obj_hide = {Ref<SceneObject>(&hide)};
  r->Obj_show = {Ref<SceneObject>(&show)};

  ASSERT_TRUE([&] {
    for (int i = 0; i < 120 && r->index == 0; ++i) step();
    return r->index == 1;
  }()) << "90 degrees reached";
  // Reaching angle 0 of the list shows mark 0 and hides the other; the second angle swaps them.
  EXPECT_TRUE(mark0.activeSelf());
  EXPECT_FALSE(mark1.activeSelf());
  EXPECT_NEAR(r->currentAngle, 90.0f + 100.0f / 60.0f, 2.5f);
  for (int i = 0; i < 120 && r->isGo_Enable; ++i) step();
  EXPECT_FALSE(r->isGo_Enable);
  EXPECT_FALSE(mark0.activeSelf());
  EXPECT_TRUE(mark1.activeSelf());
  // The hide and show lists take effect by the time the last angle is reached, when the index also
  // returns to 0.
  EXPECT_FALSE(hide.activeSelf());
  EXPECT_TRUE(show.activeSelf());
  EXPECT_EQ(r->index, 0);
  const float last = r->currentAngle;
  // With the index back at 0 the target is 90 again, so the final step turns the other way and the
  // angle ends below 180.
  EXPECT_LT(last, 180.0f) << "one last step back towards 90";
  step(10);
  EXPECT_FLOAT_EQ(r->currentAngle, last) << "then it stops";
}

TEST_F(WorldEffects, TheRotatorSpinsFreelyAboutItsOwnYAxis) {
  SceneObject& o = spawn("Gem");
  auto* r = o.addComponent<Rotate_Around>();
  // The from-to mode is not switched on here, so the object turns without a target: 90 degrees a
  // second for 0.5 s is 45.
  r->RotateSpeed = 90.0f;
  simulate(0.5);
  const Vec3 f = o.transform().rotation() * Vec3(0, 0, 1);
  // The angle of the turned z axis is the yaw; the tolerance of 2 covers one step of 1.5 degrees
  // more or less.
  EXPECT_NEAR(std::atan2(f.x, f.z) * 180.0f / kPi, 45.0f, 2.0f);
  EXPECT_NEAR(r->Rotate_Vec.y, 90.0f / 60.0f, 1e-3f);
}

}  // namespace
