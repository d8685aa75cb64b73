/*
 * Runs a headless world frame by frame and compares the hooks that components receive with exact
 * expected lists, then checks what searches, references, clones and scene changes see. Recorder
 * components append "label:hook" lines to one journal shared by the whole process. A test lets the
 * world run, drains the journal with take() and compares the result; a take() whose result is
 * ignored marks where the part under test begins. Physics lines depend on the time left over from
 * earlier frames, so adding or removing a step() can change later expectations.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Reflect.h"
#include "testing/HeadlessWorld.h"

using namespace kb;
using namespace kb::test;

namespace {

class Lifecycle : public HeadlessWorld {
 protected:
  // The journal is a static that outlives a test, so lines left by an earlier test would show up
  // in the first take().
  Lifecycle() { journal().clear(); }
  // On an active object addComponent runs create and enable before it returns, so those two lines
  // still carry the default label "r". On an inactive object the label is set in time, because
  // create waits.
  Recorder& rec(SceneObject& o, const std::string& label) {
    auto* r = o.addComponent<Recorder>();
    r->label = label;
    return *r;
  }
  // Copies and then empties the journal, so an expectation sees just the lines written since the
  // previous take().
  std::vector<std::string> take() {
    auto j = journal();
    journal().clear();
    return j;
  }
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInTheDocumentedOrder) {
  auto& o = spawn("A");
  auto& r = *o.addComponent<Recorder>();  // label is set after create/enable ran
  EXPECT_EQ(take(), (V{"r:create", "r:enable"}));
  r.label = "a";
  // First frame at 1/60 s owes no physics step; the step comes in frame 2 (0.033 s > 0.02 s).
  step();
  EXPECT_EQ(take(), (V{"a:first", "a:frame", "a:late"}));
  step();
  EXPECT_EQ(take(), (V{"a:physics", "a:frame", "a:late"}));
  w().destroy(o);
  EXPECT_TRUE(take().empty()) << "deferred destruction waits for the end of the frame";
  step();
  // The object marked for destruction still gets a full frame before disable and destroy. The
  // physics step is owed because 0.0133 s was left from frame 2, and 0.0133 + 0.0167 = 0.03 s
  // exceeds 0.02 s.
  EXPECT_EQ(take(), (V{"a:physics", "a:frame", "a:late", "a:disable", "a:destroy"}));
  step();
  EXPECT_TRUE(take().empty());
}

TEST_F(Lifecycle, FirstFrameHappensOnceAndDisableEnablePairs) {
  auto& o = spawn("A");
  auto& r = rec(o, "a");
  step();
  take();
  r.setEnabled(false);
  // Disabling twice must log one "a:disable": a call that changes nothing runs no hook.
  r.setEnabled(false);
  r.setEnabled(true);
  EXPECT_EQ(take(), (V{"a:disable", "a:enable"}));
  o.setActive(false);
  // This frame passes while the object is inactive and must add no lines. The physics step it owes
  // goes by unrecorded, so the list below holds the single one of the next frame, and no second
  // "a:first".
  step();
  o.setActive(true);
  step();
  EXPECT_EQ(take(), (V{"a:disable", "a:enable", "a:physics", "a:frame", "a:late"}));
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivationBeforeCreate) {
  auto& parent = spawn("P");
  parent.setActive(false);
  auto& child = spawn("C", &parent.transform());
  // The parent is inactive, so create has not run when rec() sets the label; that is why the lines
  // below read "c:" and not "r:".
  rec(child, "c");
  step(2);
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  parent.setActive(true);
  // No step lies between the activation and this check: create and enable run inside setActive.
  EXPECT_EQ(take(), (V{"c:create", "c:enable"}));
  step();
  // This third frame also owes a physics step (0.05 s so far, one step taken), so index 0 shows
  // that the first-frame hook comes before physics.
  EXPECT_EQ(take()[0], "c:first");
}

// Creates an object from inside a running frame. The flag limits this to one object however many
// frames run.
class Spawner : public Behaviour {
  KB_COMPONENT(Spawner, Behaviour)
 public:
  void onFrame() override {
    if (!spawned) {
      spawned = true;
      auto& o = world().createObject("Late");
      o.addComponent<Recorder>()->label = "late";
    }
  }
  bool spawned = false;
};

TEST_F(Lifecycle, BehavioursCreatedDuringAFrameStartNextFrame) {
  spawn("S").addComponent<Spawner>();
  step();  // Spawner starts; its onFrame creates "late"
  // Drops what the spawning frame logged. Had "late" already started in that frame, its
  // first-frame line would be lost here and the check below would fail.
  journal().clear();
  step();
  auto j = take();
  ASSERT_FALSE(j.empty());
  EXPECT_EQ(j[0], "late:first");
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsChildrenAndRefsReadAbsent) {
  auto& p = spawn("P");
  auto& c = spawn("C", &p.transform());
  auto& g = spawn("G", &c.transform());
  rec(p, "p");
  rec(g, "g");
  Ref<SceneObject> refC(c);
  // One reference is to an object and one to a component two levels below the destroyed parent, so
  // both kinds are covered.
  Ref<Recorder> refG(g.getComponent<Recorder>());
  step();
  take();
  w().destroyNow(p);
  // destroyNow runs the hooks inside the call: first disable through the whole tree, then destroy,
  // parents before children. C has no Recorder and so leaves no line.
  EXPECT_EQ(take(), (V{"p:disable", "g:disable", "p:destroy", "g:destroy"}));
  EXPECT_FALSE(refC);
  EXPECT_FALSE(refG);
  EXPECT_EQ(w().findObject("G"), nullptr);
  step();
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(w().objectCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
  auto& o = spawn("A");
  Ref<SceneObject> ref(o);
  w().destroy(o, 0.5f);
  // 0.45 s stays below the 0.5 s delay and 0.45 + 0.1 = 0.55 s passes it, so frame rounding cannot
  // decide the result.
  simulate(0.45);
  EXPECT_TRUE(ref);
  simulate(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ComponentDestroyLeavesTheObject) {
  auto& o = spawn("A");
  auto& r = rec(o, "a");
  Ref<Recorder> ref(r);
  step();
  take();
  w().destroy(r);
  // Destroying a component is deferred like destroying an object, so a frame has to end before the
  // reference reads absent.
  step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
  EXPECT_EQ(w().findObject("A"), &o);
}

TEST_F(Lifecycle, SearchesSkipInactiveDestroyedAndPrototypes) {
  auto& a = spawn("Hero");
  a.setTag("Player");
  auto& b = spawn("Enemy1");
  b.setTag("Enemy");
  auto& c = spawn("Enemy2");
  c.setTag("Enemy");
  // Enemy2 gets its Quiet before Enemy1 although it was spawned later. This tells component
  // creation order from object creation order in the findComponent check.
  c.addComponent<Quiet>();
  b.addComponent<Quiet>();
  auto& proto = w().createPrototype("Enemy3");
  proto.setTag("Enemy");
  proto.addComponent<Quiet>();
  EXPECT_EQ(w().findWithTag("Player"), &a);
  EXPECT_EQ(w().findAllWithTag("Enemy").size(), 2u);
  EXPECT_EQ(w().findComponents<Quiet>().size(), 2u);
  EXPECT_EQ(w().findComponent<Quiet>()->object().name(), "Enemy2") << "creation order of components";
  c.setActive(false);
  EXPECT_EQ(w().findAllWithTag("Enemy").size(), 1u);
  w().destroyNow(b);
  // What is left with this tag is the inactive Enemy2 and the prototype Enemy3, and neither may be
  // found.
  EXPECT_EQ(w().findWithTag("Enemy"), nullptr);
  EXPECT_EQ(w().findComponent<Quiet>(), nullptr);
  EXPECT_EQ(w().findObject("Enemy3"), nullptr);
}

TEST_F(Lifecycle, SearchesAfterAFirstQueryFollowLaterAddsDestructionsAndBaseTypes) {
  // A type's first search builds its list; the later ones must see what changed since.
  auto& a = spawn("A");
  a.addComponent<Quiet>();
  EXPECT_EQ(w().findComponents<Quiet>().size(), 1u);
  EXPECT_EQ(w().findComponents<Recorder>().size(), 0u);
  // The base type may match behaviours other than those added here, so later checks compare with
  // this starting count.
  const std::size_t behaviours = w().findComponents(Behaviour::staticType()).size();
  auto& b = spawn("B");
  b.addComponent<Recorder>();
  b.addComponent<Quiet>();
  auto quiet = w().findComponents<Quiet>();
  ASSERT_EQ(quiet.size(), 2u);
  EXPECT_EQ(&quiet[1]->object(), &b) << "creation order";
  EXPECT_EQ(w().findComponents<Recorder>().size(), 1u);
  EXPECT_EQ(w().findComponents(Behaviour::staticType()).size(), behaviours + 2)
      << "a base type finds both kinds";
  w().destroy(a);
  step();  // frees A
  step();
  EXPECT_EQ(w().findComponent<Quiet>()->object().name(), "B");
  auto& c = spawn("C");
  c.addComponent<Quiet>();
  quiet = w().findComponents<Quiet>();
  ASSERT_EQ(quiet.size(), 2u);
  EXPECT_EQ(quiet[0]->object().name(), "B");
  EXPECT_EQ(quiet[1]->object().name(), "C");
  w().destroy(*b.getComponent<Quiet>());
  step();
  EXPECT_EQ(w().findComponents<Quiet>().size(), 1u);
  // Counted from the start: B added 2, A's Quiet went, C added 1 and B's Quiet went, so 2 - 1 + 1
  // - 1 = 1.
  EXPECT_EQ(w().findComponents(Behaviour::staticType()).size(), behaviours + 1);
}

TEST_F(Lifecycle, CloneCopiesFieldsAndRemapsReferencesIntoTheCopy) {
  auto& proto = w().createPrototype("Unit");
  // A child of a prototype belongs to the prototype too: Hand's Recorder must not run hooks
  // either.
  auto& hand = w().createObject("Hand", &proto.transform());
  hand.transform().setLocalPosition({0.5f, 1, 0});
  auto& outside = spawn("Outside");
  auto* r = proto.addComponent<Recorder>();
  r->label = "u";
  r->numbers = {1, 2, 3};
  r->target = Ref<SceneObject>(hand);
  auto* r2 = hand.addComponent<Recorder>();
  r2->label = "h";
  r2->target = Ref<SceneObject>(outside);
  EXPECT_TRUE(take().empty()) << "prototypes run no hooks";

  SceneObject* copy = w().clone(proto, Vec3(3, 0, 0), identityQuat());
  ASSERT_NE(copy, nullptr);
  // The labels are already "u" and "h" here, so the fields were copied before create ran. The
  // parent's pair of hooks comes before the child's.
  EXPECT_EQ(take(), (V{"u:create", "u:enable", "h:create", "h:enable"}));
  auto* cr = copy->getComponent<Recorder>();
  EXPECT_EQ(cr->numbers, (std::vector<int>{1, 2, 3}));
  SceneObject* copyHand = copy->findChild("Hand");
  ASSERT_NE(copyHand, nullptr);
  EXPECT_EQ(cr->target.get(), copyHand) << "reference inside the tree points into the copy";
  EXPECT_EQ(copyHand->getComponent<Recorder>()->target.get(), &outside) << "outside references stay";
  // The clone stands at x = 3 and Hand's local x is 0.5, which gives 3.5.
  EXPECT_NEAR(copyHand->transform().position().x, 3.5f, 1e-5f);
  // Independent copies.
  cr->numbers.push_back(4);
  EXPECT_EQ(r->numbers.size(), 3u);
  // A live copy can be cloned again, here under a parent. Its target must lead to its own Hand,
  // not to the one in the first copy.
  SceneObject* second = w().clone(*copy, &outside.transform());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->transform().parent(), &outside.transform());
  EXPECT_EQ(second->getComponent<Recorder>()->target.get(), second->findChild("Hand"));
}

TEST_F(Lifecycle, KeptObjectsSurviveSceneChangesAndOthersAreDestroyed) {
  auto& kept = spawn("Kept");
  rec(kept, "k");
  auto& gone = spawn("Gone");
  rec(gone, "g");
  w().keepAcrossLoads(kept);
  step();
  take();
  bool built = false;
  // The callback runs during the next step and writes to a local by reference, so that local must
  // live until then.
  w().requestSceneChange("Next", 2, [&](World& world) {
    built = true;
    world.createObject("Fresh");
  });
  step();
  EXPECT_TRUE(built);
  EXPECT_EQ(w().sceneName(), "Next");
  EXPECT_EQ(w().sceneBuildIndex(), 2);
  EXPECT_NE(w().findObject("Kept"), nullptr);
  EXPECT_NE(w().findObject("Fresh"), nullptr);
  EXPECT_EQ(w().findObject("Gone"), nullptr);
  auto j = take();
  // Looks for single lines instead of comparing the whole list, because frame hooks of the same
  // step are in the journal too.
  EXPECT_NE(std::find(j.begin(), j.end(), "g:destroy"), j.end());
  EXPECT_EQ(std::find(j.begin(), j.end(), "k:destroy"), j.end());
}

}  // namespace

KB_DEFINE_COMPONENT(Spawner, "Spawner")
void Spawner::describe(TypeBuilder<Spawner>&) {}
