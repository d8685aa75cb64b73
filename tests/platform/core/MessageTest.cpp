/*
 * Covers how behaviours are reached indirectly, by operation name, through references and through
 * events, and also the random source and the game clock. Named calls look up the operations a
 * component registered, so a receiver without the operation is passed over. References and event
 * subscriptions must notice when their target is destroyed. The clock tests need no world: they
 * start a frame, then take physics steps until none is owed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Recorder.h"
#include "platform/core/Event.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "testing/HeadlessWorld.h"

using namespace kb;
using namespace kb::test;

namespace {

class Messages : public HeadlessWorld {
 protected:
  Messages() { journal().clear(); }
};

TEST_F(Messages, NamedMessageReachesEveryBehaviourThatHasTheOperation) {
  auto& o = spawn("Unit");
  auto* a = o.addComponent<Recorder>();
  auto* q = o.addComponent<Quiet>();
  auto* b = o.addComponent<Recorder>();
  // Two Recorders and one Quiet have Ping, which makes three. Quiet counts its pings in frames.
  EXPECT_EQ(o.sendMessage("Ping"), 3);
  EXPECT_EQ(a->counter, 1);
  EXPECT_EQ(b->counter, 1);
  EXPECT_EQ(q->frames, 1);
  EXPECT_EQ(o.sendMessage("Add", OpArg(5)), 2) << "only behaviours with the operation receive it";
  EXPECT_EQ(a->counter, 6);
  EXPECT_EQ(o.sendMessage("Death"), 0) << "no receiver is not an error";
  EXPECT_EQ(logs.lines().size(), 0u);
  o.setActive(false);
  EXPECT_EQ(o.sendMessage("Ping"), 0) << "inactive objects receive nothing";
}

TEST_F(Messages, ArgumentsConvertBetweenIntAndFloat) {
  auto& r = spawnWith<Recorder>("A");
  r.object().sendMessage("Add", OpArg(2.9f));
  // The float 2.9 is cut to 2, not rounded to 3.
  EXPECT_EQ(r.counter, 2);
  r.object().sendMessage("Add");
  EXPECT_EQ(r.counter, 2) << "a missing argument is zero";
  EXPECT_TRUE(r.invoke("Say", OpArg("x")));
  // invoke reports by its result whether the behaviour has the operation.
  EXPECT_FALSE(r.invoke("Nope"));
}

TEST_F(Messages, RefsReadAbsentAfterDestructionAndCompareByTarget) {
  auto& o = spawn("A");
  auto* r = o.addComponent<Recorder>();
  Ref<SceneObject> ro(o);
  Ref<Recorder> rr(r);
  // A reference to a derived type converts to one of a base type and keeps following the same
  // object, so it reads absent together with rr below.
  Ref<Component> rc = rr;
  Ref<SceneObject> copy = ro;
  EXPECT_TRUE(ro == copy);
  EXPECT_EQ(rc.get(), static_cast<Component*>(r));
  w().destroy(o);
  EXPECT_TRUE(ro) << "deferred: still there until the frame ends";
  step();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rr);
  EXPECT_FALSE(rc);
  EXPECT_EQ(ro.get(), nullptr);
  EXPECT_TRUE(ro == nullptr);
  Ref<SceneObject> empty;
  EXPECT_TRUE(empty == ro) << "two absent refs are equal";
}

// Marks its calls so that receivers can be told apart: id 2 receiving 8 pushes 208.
struct Listener {
  std::vector<int>* out;
  int id;
  void On(int v) { out->push_back(id * 100 + v); }
};

TEST(Event, ReceiversRunInSubscriptionOrderAndMayUnsubscribeDuringDispatch) {
  Event<int> ev;
  std::vector<int> got;
  Listener a{&got, 1}, b{&got, 2}, c{&got, 3};
  ev.subscribe(&a, &Listener::On);
  // Declared ahead of the subscription because the lambda captures it by reference and reads it
  // during raise, when the real id has been assigned.
  SubscriptionId idSelf = 0;
  idSelf = ev.subscribe([&](int v) {
    got.push_back(v);
    ev.unsubscribe(idSelf);             // removes itself
    ev.unsubscribe(&c, &Listener::On);  // and a later receiver: skipped at once
    ev.subscribe(&b, &Listener::On);    // waits for the next raise
  });
  ev.subscribe(&c, &Listener::On);
  ev.raise(7);
  // a gives 107 and the lambda gives 7. c was removed before its turn, and b, added during the
  // dispatch, is not called yet.
  EXPECT_EQ(got, (std::vector<int>{107, 7}));
  got.clear();
  ev.raise(8);
  // The lambda is gone by now, so a gives 108 and b gives 208.
  EXPECT_EQ(got, (std::vector<int>{108, 208}));
  ev.unsubscribe(&a, &Listener::On);
  ev.unsubscribe(&a, &Listener::On);  // absent: no-op
  EXPECT_EQ(ev.receiverCount(), 1u);
}

TEST_F(Messages, EventReceiversBoundToADestroyedBehaviourAreSkipped) {
  // Being static, the event outlives the test, so it is cleared at both ends to leave no receivers
  // behind.
  static Event<int> ev;
  ev.clear();
  auto& r = spawnWith<Recorder>("A");
  ev.subscribe(&r, &Recorder::Add);
  ev.raise(2);
  EXPECT_EQ(r.counter, 2);
  w().destroyNow(r.object());
  // Nothing unsubscribed by hand; destroying the bound behaviour is enough.
  EXPECT_FALSE(ev.hasReceivers());
  ev.raise(3);  // under ASan a call into the freed behaviour would be caught
  ev.clear();
}

TEST(RandomSource, RangesAreHalfOpenForIntsAndClosedForFloatsAndSeedRepeats) {
  Random r(42), again(42);
  bool sawLow = false;
  for (int i = 0; i < 10000; ++i) {
    int v = r.range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    // With four possible values, missing the lowest one in 10000 draws is practically impossible.
    sawLow |= v == 3;
    float f = r.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow);
  // Empty and reversed ranges give back the first bound.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  Random a(7), b(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.nextU32(), b.nextU32());
  EXPECT_NE(Random(1).nextU32(), Random(2).nextU32());
  (void)again;
}

TEST(Clock, TimeScaleAndPhysicsStepsFollowGameTime) {
  GameClock c;
  c.beginFrame(toNanos(0.1));
  int steps = 0;
  while (c.takePhysicsStep()) ++steps;
  // 0.1 s of game time holds five steps of 0.02 s, counted without a rounding loss.
  EXPECT_EQ(steps, 5);
  c.setTimeScale(0.0f);
  c.beginFrame(toNanos(0.1));
  EXPECT_FALSE(c.takePhysicsStep());
  // The frame at scale 0 adds real time but no game time, and it still counts as a frame.
  EXPECT_DOUBLE_EQ(c.gameTime(), 0.1);
  EXPECT_NEAR(c.realTime(), 0.2, 1e-12);
  c.setTimeScale(-1.0f);
  // A refused value leaves the previous scale, here 0, in place.
  EXPECT_EQ(c.timeScale(), 0.0f) << "negative scales are refused";
  EXPECT_EQ(c.frameCount(), 2);
}

TEST(Clock, OutOfRangeScalesAndStepsAreRefusedAndAFrameRunsAtMostTwentySteps) {
  LogCapture logs;
  GameClock c;
  // 100.5 lies just above the limit, while 100 is accepted further down.
  for (float bad : {1e12f, std::numeric_limits<float>::infinity(), std::nanf(""), 100.5f}) {
    c.setTimeScale(bad);
    EXPECT_EQ(c.timeScale(), 1.0f) << bad;
  }
  for (float bad : {0.0f, 1e-9f, 5.0f, std::nanf("")}) {
    c.setPhysicsStep(bad);
    EXPECT_FLOAT_EQ(c.physicsStep(), 0.02f) << bad;
  }
  // Time scale 100 owes 83 steps in a 1/60 s frame; only 20 run, the rest is dropped and counted.
  c.setTimeScale(100.0f);
  // One frame is 100 / 60 = 1.667 s of game time, and 1.667 / 0.02 = 83.3 gives 83 whole steps.
  c.beginFrame(kNanosPerSecond / 60);
  int steps = 0;
  while (c.takePhysicsStep()) ++steps;
  EXPECT_EQ(steps, GameClock::kMaxPhysicsStepsPerFrame);
  EXPECT_EQ(c.droppedPhysicsSteps(), 83 - 20);
  c.beginFrame(kNanosPerSecond / 60);
  steps = 0;
  while (c.takePhysicsStep()) ++steps;
  EXPECT_EQ(steps, 20) << "nothing owed carries over into the next frame";
  EXPECT_EQ(logs.count("physics steps"), 1) << "one warning, not one per frame";
  // Conversions saturate instead of overflowing.
  EXPECT_EQ(toNanos(std::nan("")), 0);
  // Far too large values keep their sign; an overflow could have turned it round.
  EXPECT_GT(toNanos(1e300), 0);
  EXPECT_LT(toNanos(-1e300), 0);
}

}  // namespace
