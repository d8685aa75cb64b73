/*
 * Checks how placements combine along a parent chain, how the hierarchy is ordered and searched,
 * and how layers are named and masked. Expected positions are worked out by hand from one 90
 * degree turn of the root. Requests that cannot be met, such as a cycle or a bad index, must leave
 * the state as it was or give an empty result.
 */
#include <gtest/gtest.h>

#include "platform/core/LayerTable.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class Transforms : public test::HeadlessWorld {};

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(Transforms, WorldPlacementComposesParentsAndReparentingKeepsIt) {
  auto& root = spawn("Root");
  auto& arm = spawn("Arm", &root.transform());
  auto& hand = spawn("Hand", &arm.transform());
  root.transform().setPosition({10, 0, 0});
  root.transform().setLocalRotation(eulerDegrees({0, 90, 0}));  // +z turns to +x
  arm.transform().setLocalPosition({0, 1, 1});
  hand.transform().setLocalPosition({0, 0, 2});
  // The turn maps the arm's local (0, 1, 1) to (1, 1, 0), and the root adds 10 on x. The hand's 2
  // along z becomes 2 more on x, which gives 13.
  expectNear(arm.transform().position(), {11, 1, 0});
  expectNear(hand.transform().position(), {13, 1, 0});
  expectNear(hand.transform().forward(), {1, 0, 0});
  // In the root's own space the turn drops out: (0, 1, 1) + (0, 0, 2) = (0, 1, 3).
  expectNear(root.transform().inverseTransformPoint(hand.transform().position()), {0, 1, 3});
  // Moving the root moves the cached world placement of the whole subtree.
  root.transform().setPosition({0, 0, 0});
  expectNear(hand.transform().position(), {3, 1, 0});
  hand.transform().setParent(nullptr);
  // By default a change of parent keeps the world placement and adjusts the local one.
  expectNear(hand.transform().position(), {3, 1, 0});
  EXPECT_EQ(arm.transform().childCount(), 0u);
  // With false the local values stay instead. The hand had no parent, so its local position was
  // its world position (3, 1, 0).
  hand.transform().setParent(&root.transform(), false);
  expectNear(hand.transform().localPosition(), {3, 1, 0});
  hand.transform().setPosition({5, 5, 5});
  // Setting a world position must undo the parent's turn, or the read-back would differ.
  expectNear(hand.transform().position(), {5, 5, 5});
}

TEST_F(Transforms, SiblingOrderPathsAndCycleRefusal) {
  auto& p = spawn("P");
  auto& a = spawn("A", &p.transform());
  auto& b = spawn("B", &p.transform());
  auto& c = spawn("C", &b.transform());
  EXPECT_EQ(p.transform().child(0), &a.transform());
  EXPECT_EQ(p.transform().child(7), nullptr);
  b.transform().setSiblingIndex(0);
  EXPECT_EQ(p.transform().child(0), &b.transform());
  // Moving B to index 0 pushes A from 0 to 1.
  EXPECT_EQ(a.transform().siblingIndex(), 1);
  EXPECT_EQ(p.findChild("B/C"), &c);
  EXPECT_EQ(p.findChild("B/X"), nullptr);
  EXPECT_EQ(p.transform().findDeep("C"), &c.transform());
  EXPECT_EQ(c.path(), "P/B/C");
  // C is P's grandchild, so this would close a loop. P stays a root and one line is logged.
  p.transform().setParent(&c.transform());
  EXPECT_EQ(p.transform().parent(), nullptr) << "a cycle is refused";
  EXPECT_EQ(logs.count("own descendant"), 1);
}

TEST_F(Transforms, LookAndRotateTowards) {
  auto& o = spawn("O");
  o.transform().lookAt({0, 0, -5});
  expectNear(o.transform().forward(), {0, 0, -1});
  Quat target = lookRotation({1, 0, 0});
  o.transform().setRotation(identityQuat());
  o.transform().rotateTowards(target, 45.0f);
  EXPECT_NEAR(angleBetween(o.transform().rotation(), target), 45.0f, 0.05f);
  // The first turn left 45 of 90 degrees, so a step of 90 must end on the target and not pass it.
  o.transform().rotateTowards(target, 90.0f);
  EXPECT_NEAR(angleBetween(o.transform().rotation(), target), 0.0f, 0.05f);
}

TEST(Layers, NamedTableMasksAndBadIndices) {
  LogCapture logs;
  LayerTable t;
  EXPECT_EQ(t.indexOf("Enemy"), 8);
  EXPECT_EQ(t.indexOf("Default"), 0);
  for (const char* n : {"Player", "DestroyableObject", "Environment"}) EXPECT_GE(t.indexOf(n), 0) << n;
  EXPECT_EQ(t.indexOf("Nope"), -1);
  EXPECT_EQ(logs.count("no layer named 'Nope'"), 1);
  // Layers 0 and 8 give 1 + 256 = 257.
  EXPECT_EQ(t.mask({"Default", "Enemy"}), (1u << 0) | (1u << 8));
  // A mask has 32 bits, so 31 is the last usable index.
  EXPECT_FALSE(t.setName(32, "X"));
  EXPECT_TRUE(t.setName(20, "Water2"));
  EXPECT_EQ(t.nameOf(20), "Water2");
  EXPECT_EQ(t.nameOf(-3), "");
  World w;
  SceneObject& o = w.createObject("O");
  o.setLayer(40);
  // A layer outside the table leaves the object on layer 0.
  EXPECT_EQ(o.layer(), 0);
}

}  // namespace
