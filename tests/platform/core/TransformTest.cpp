/*
 * Exercises the transform tree of a headless world: composing local placements into world ones,
 * reparenting, sibling order, path lookup, turning, and the cache of world matrices with its
 * version numbers. Expected positions are worked out by hand in the simple cases, and in the cache
 * test by a helper that multiplies the whole parent chain afresh. One test looks beneath the
 * transforms at the nodes that store them, to see that a cloned tree lies contiguously and that a
 * freed node is reused. The last test covers the table of named layers and its bit masks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/core/LayerTable.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

class Transforms : public test::HeadlessWorld {};

// Compares each component with a tolerance, since rotations built from degrees leave small
// rounding errors that an exact comparison would trip over.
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
  // The root's quarter turn sends the arm's local (0, 1, 1) to (1, 1, 0), and adding (10, 0, 0)
  // gives (11, 1, 0). The hand's local (0, 0, 2) becomes (2, 0, 0) on top of that, giving (13, 1,
  // 0).
  expectNear(arm.transform().position(), {11, 1, 0});
  expectNear(hand.transform().position(), {13, 1, 0});
  expectNear(hand.transform().forward(), {1, 0, 0});
  // Seen from the root the turn cancels out and the local offsets simply add up: (0, 1, 1) + (0,
  // 0, 2) = (0, 1, 3).
  expectNear(root.transform().inverseTransformPoint(hand.transform().position()), {0, 1, 3});
  // Moving the root moves the cached world placement of the whole subtree.
  root.transform().setPosition({0, 0, 0});
  expectNear(hand.transform().position(), {3, 1, 0});
  hand.transform().setParent(nullptr);
  expectNear(hand.transform().position(), {3, 1, 0});
  EXPECT_EQ(arm.transform().childCount(), 0u);
  // Passing false keeps the local values, not the place in the world. The detached hand had local
  // (3, 1, 0), so under the turned root it now stands at about (0, 1, -3).
  hand.transform().setParent(&root.transform(), false);
  expectNear(hand.transform().localPosition(), {3, 1, 0});
  // A world position set under a turned parent has to be converted into that parent's space;
  // reading it back shows that the conversion and its inverse agree.
  hand.transform().setPosition({5, 5, 5});
  expectNear(hand.transform().position(), {5, 5, 5});
}

TEST_F(Transforms, SiblingOrderPathsAndCycleRefusal) {
  auto& p = spawn("P");
  auto& a = spawn("A", &p.transform());
  auto& b = spawn("B", &p.transform());
  auto& c = spawn("C", &b.transform());
  EXPECT_EQ(p.transform().child(0), &a.transform());
  EXPECT_EQ(p.transform().child(7), nullptr);
  // Moving B to the front pushes A from index 0 to 1; the lookups by path below do not depend on
  // this order.
  b.transform().setSiblingIndex(0);
  EXPECT_EQ(p.transform().child(0), &b.transform());
  EXPECT_EQ(a.transform().siblingIndex(), 1);
  EXPECT_EQ(p.findChild("B/C"), &c);
  EXPECT_EQ(p.findChild("B/X"), nullptr);
  // findChild follows a path relative to the object, while findDeep takes a bare name and reaches
  // below the direct children.
  EXPECT_EQ(p.transform().findDeep("C"), &c.transform());
  EXPECT_EQ(c.path(), "P/B/C");
  // C lies under B, which lies under P, so this would close a loop and a walk up the parents would
  // never end. The refused call leaves P without a parent.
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
  // The target faces +x, 90 degrees from the identity's +z, so a step of 45 leaves 45. The next
  // step allows 90 with only 45 to go, and must stop at the target instead of turning past it.
  o.transform().rotateTowards(target, 45.0f);
  EXPECT_NEAR(angleBetween(o.transform().rotation(), target), 45.0f, 0.05f);
  o.transform().rotateTowards(target, 90.0f);
  EXPECT_NEAR(angleBetween(o.transform().rotation(), target), 0.0f, 0.05f);
}

// The world matrix of `t` composed afresh from the local values up the chain, without any cache.
Mat4 composed(const Transform& t) {
  Mat4 m(1.0f);
  // Walks from the object to its root and multiplies each ancestor's matrix on the left, so a
  // point is scaled, turned and moved by the nearest level first.
  for (const Transform* p = &t; p; p = p->parent())
    m = glm::translate(Mat4(1.0f), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
        glm::scale(Mat4(1.0f), p->localScale()) * m;
  return m;
}

TEST_F(Transforms, ACachedWorldPlacementFollowsEveryChangeAboveIt) {
  // Root / Arm / Hand / Finger, and a spare parent to move things under. Each case reads the finger
  // (caching the chain), changes something above it, and expects the finger to follow at once.
  auto& root = spawn("Root");
  auto& arm = spawn("Arm", &root.transform());
  auto& hand = spawn("Hand", &arm.transform());
  auto& finger = spawn("Finger", &hand.transform());
  auto& spare = spawn("Spare");
  spare.transform().setLocalPosition({0, 3, 0});
  root.transform().setLocalPosition({1, 0, 0});
  arm.transform().setLocalPosition({0, 1, 0});
  hand.transform().setLocalPosition({0, 0, 1});
  finger.transform().setLocalPosition({0.2f, 0, 0});
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases run in this order on one shared tree, so each starts from the placement the earlier
  // ones left; reordering them changes what is tested.
  const std::vector<Case> cases = {
      {"root moved",
       [&] {
         root.transform().setLocalPosition({4, 0, 0});
       }},
      {"root turned",
       [&] {
         root.transform().setLocalRotation(eulerDegrees({0, 90, 0}));
       }},
      {"arm scaled",
       [&] {
         arm.transform().setLocalScale({2, 2, 2});
       }},
      {"hand turned in world space",
       [&] {
         hand.transform().setRotation(eulerDegrees({30, 0, 0}));
       }},
      {"arm placed in world space",
       [&] {
         arm.transform().setPosition({-2, 5, 1});
       }},
      {"root put under the spare", [&] { root.transform().setParent(&spare.transform(), false); }},
      {"the spare moved",
       [&] {
         spare.transform().setLocalPosition({0, -7, 2});
       }},
      {"hand moved to the root, keeping its place", [&] { hand.transform().setParent(&root.transform()); }},
      {"root taken out again", [&] { root.transform().setParent(nullptr, false); }},
      {"nothing changed", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reading the matrix brings the cache up to date, so the version taken next belongs to the
    // placement before the change.
    const Transform& f = finger.transform();
    (void)f.localToWorld();
    const std::uint32_t before = f.worldVersion();
    EXPECT_TRUE(f.worldUnchangedSince(before));
    c.change();
    // The last case is the control: with nothing changed, the same reads must leave the version as
    // it was.
    const bool moved = std::string(c.what) != "nothing changed";
    // Asked before the matrix is read again, so a change several levels up must already show here.
    EXPECT_EQ(f.worldUnchangedSince(before), !moved);
    const Mat4 expected = composed(f);
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) EXPECT_NEAR(f.localToWorld()[col][row], expected[col][row], 1e-4f);
    EXPECT_EQ(f.worldVersion() != before, moved) << "worked out afresh only after a change";
    EXPECT_TRUE(f.worldUnchangedSince(f.worldVersion()));
  }
}

TEST_F(Transforms, ATreeClonedAtOnceHasItsPlacementsSideBySideAndNodesAreGivenBack) {
  // A template tree of one root and six parts, made with other objects in between.
  auto& proto = world->createPrototype("Proto");
  std::vector<SceneObject*> parts{&proto};
  // Halving the index gives a binary tree: Part0 and Part1 hang from the root, Part2 and Part3
  // from Part0, Part4 and Part5 from Part1. The Noise objects keep the template's own nodes from
  // being made one after another, so a clone cannot get its order just by copying the template's.
  for (int i = 0; i < 6; ++i) {
    spawn("Noise" + std::to_string(i));
    parts.push_back(&spawn("Part" + std::to_string(i), &parts[static_cast<std::size_t>(i / 2)]->transform()));
  }
  for (int copy = 0; copy < 3; ++copy) {
    SceneObject* clone = world->clone(proto);
    ASSERT_NE(clone, nullptr);
    // Depth-first creation order: each node follows the previous one.
    std::vector<const TransformNode*> nodes;
    // A lambda cannot name itself, so it receives itself as its first argument in order to
    // recurse.
    auto walk = [&](auto& self, const Transform& t) -> void {
      nodes.push_back(&t.node());
      for (const Transform* c : t.children()) self(self, *c);
    };
    walk(walk, clone->transform());
    // The loop below starts from nodes[0], so a wrong count stops the test here.
    ASSERT_EQ(nodes.size(), 7u);
    for (std::size_t i = 1; i < nodes.size(); ++i) EXPECT_EQ(nodes[i], nodes[0] + i) << "copy " << copy;
  }
  // A destroyed object's node changes generation at once (holders stop posing it) and is reused later,
  // fresh: identity placement, no parent.
  SceneObject& gone = spawn("Gone");
  gone.transform().setLocalPosition({5, 5, 5});
  // This pointer is read again after the object is destroyed, which relies on the node's storage
  // outliving the object that used it.
  const TransformNode* node = &gone.transform().node();
  const std::uint32_t generation = node->generation;
  const std::size_t live = world->transforms().liveCount();
  world->destroyNow(gone);
  EXPECT_NE(node->generation, generation);
  world->step(1);
  // The generation is compared straight after destroyNow, but the live count only after a step has
  // given the world a chance to take the node back.
  EXPECT_EQ(world->transforms().liveCount(), live - 1);
  SceneObject& next = spawn("Next");
  EXPECT_EQ(&next.transform().node(), node) << "the freed node is taken first";
  EXPECT_EQ(next.transform().localPosition(), Vec3(0.0f));
  EXPECT_EQ(next.transform().position(), Vec3(0.0f));
}

TEST(Layers, NamedTableMasksAndBadIndices) {
  // This test uses no fixture, so it sets up its own capture before anything can log.
  LogCapture logs;
  LayerTable t;
  EXPECT_EQ(t.indexOf("Enemy"), 8);
  EXPECT_EQ(t.indexOf("Default"), 0);
  for (const char* n : {"Player", "DestroyableObject", "Environment"}) EXPECT_GE(t.indexOf(n), 0) << n;
  EXPECT_EQ(t.indexOf("Nope"), -1);
  EXPECT_EQ(logs.count("no layer named 'Nope'"), 1);
  // Each layer is the bit at its index: layers 0 and 8 give 1 + 256 = 257.
  EXPECT_EQ(t.mask({"Default", "Enemy"}), (1u << 0) | (1u << 8));
  // With one bit per layer, index 32 would not fit a 32-bit mask.
  EXPECT_FALSE(t.setName(32, "X"));
  EXPECT_TRUE(t.setName(20, "Water2"));
  EXPECT_EQ(t.nameOf(20), "Water2");
  EXPECT_EQ(t.nameOf(-3), "");
  World w;
  SceneObject& o = w.createObject("O");
  // An index outside the table is not stored: the object stays on layer 0.
  o.setLayer(40);
  EXPECT_EQ(o.layer(), 0);
}

}  // namespace
