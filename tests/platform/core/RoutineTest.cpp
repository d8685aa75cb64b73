/*
 * Drives coroutines started on a component, and calls scheduled by name, through a headless world,
 * and asserts when they resume, in what order and when they are dropped. The Waiter component's
 * coroutines append a mark or raise a counter after each wait, so its marks are a log of the order
 * in which waits ended. A test spawns a component, steps once, starts work on it, advances the
 * clock and compares that log. Between them the tests cover waits on game time, real time, frames
 * and physics steps, nesting, and routines ended from outside by a stop, a disable or the
 * destruction of an object they depend on.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Reflect.h"
#include "testing/HeadlessWorld.h"

using namespace kb;
using namespace kb::test;

namespace {

/// Routines written the way gameplay writes them: member coroutines with value parameters.
class Waiter : public Behaviour {
  KB_COMPONENT(Waiter, Behaviour)
 public:
  std::vector<std::string> marks;
  int steps = 0;

  Routine WaitGame(float s) {
    co_await seconds(s);
    marks.push_back("game");
  }
  Routine WaitReal(float s) {
    co_await realSeconds(s);
    marks.push_back("real");
  }
  Routine CountFrames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await nextFrame();
      marks.push_back("f" + std::to_string(i));
    }
  }
  Routine CountSteps(int n) {
    for (int i = 0; i < n; ++i) {
      co_await nextPhysicsStep();
      ++steps;
    }
  }
  Routine Inner() {
    marks.push_back("inner-start");
    co_await seconds(0.1f);
    marks.push_back("inner-end");
  }
  Routine Outer() {
    marks.push_back("outer-start");
    co_await Inner();
    marks.push_back("outer-end");
  }
  /// Acts on another object every frame; must never run once that object is gone.
  Routine Poke(SceneObject* target) {
    // The loop has no exit, so this routine ends only when something outside ends it; it holds a
    // raw pointer and cannot tell by itself that the target is gone.
    for (;;) {
      target->setName(target->name() + "!");
      co_await nextFrame();
    }
  }
  // Stops itself from inside its own running body, then waits once more. The second mark could
  // appear only if the stopped coroutine were resumed again.
  Routine StopSelf() {
    co_await nextFrame();
    marks.push_back("before-stop");
    stopAllRoutines();
    co_await nextFrame();
    marks.push_back("after-stop");
  }
};

class Routines : public HeadlessWorld {};

TEST_F(Routines, GameSecondsWaitStretchesWithTimeScaleAndFreezesAtZero) {
  auto& b = spawnWith<Waiter>("W");
  step();
  b.startRoutine(b.WaitGame(1.0f));
  // The scale changes after the wait has begun, so the wait has to follow game time as it passes
  // and cannot rely on a real-time deadline worked out at the start.
  w().clock().setTimeScale(0.0f);
  simulate(3.0);
  EXPECT_TRUE(b.marks.empty()) << "time scale 0 freezes game-time waits";
  w().clock().setTimeScale(0.5f);
  // 1.9 s at half speed is 0.95 game seconds, just short of the wait; the 0.15 s that follow bring
  // it to 1.025.
  simulate(1.9);
  EXPECT_TRUE(b.marks.empty()) << "at half speed 1 game second takes 2 real seconds";
  simulate(0.15);
  EXPECT_EQ(b.marks, (std::vector<std::string>{"game"}));
}

TEST_F(Routines, RealSecondsAndFramesGoOnAtTimeScaleZero) {
  auto& b = spawnWith<Waiter>("W");
  step();
  w().clock().setTimeScale(0.0f);
  b.startRoutine(b.WaitReal(0.5f));
  b.startRoutine(b.CountFrames(2));
  b.startRoutine(b.CountSteps(1));
  simulate(0.6);
  // Both frame waits end well before 0.5 s of real time has passed, hence the real-time mark comes
  // last.
  EXPECT_EQ(b.marks, (std::vector<std::string>{"f0", "f1", "real"}));
  EXPECT_EQ(b.steps, 0) << "no physics step runs at time scale 0";
  w().clock().setTimeScale(1.0f);
  step(3);
  // CountSteps(1) leaves its loop after one physics step, so the count stays at 1 however many
  // steps the three frames contain.
  EXPECT_EQ(b.steps, 1);
}

TEST_F(Routines, AHeldWorldStandsStillWhateverTheTimeScaleAndItsSceneChangeWaits) {
  auto& b = spawnWith<Waiter>("W");
  step();
  b.startRoutine(b.WaitGame(1.0f));
  b.startRoutine(b.WaitReal(0.5f));
  b.startRoutine(b.CountSteps(1));
  const Nanos before = w().clock().gameTimeNs();
  w().setHeld(true);
  w().clock().setTimeScale(2.0f);  // the game's own scale, e.g. a level start, while held
  int built = 0;
  // The callback only counts its calls, which tells a request that is still pending (0) from one
  // that has been carried out (1).
  w().requestSceneChange("Next", 3, [&](World&) { ++built; });
  simulate(2.0);
  EXPECT_EQ(w().clock().gameTimeNs(), before) << "no game time passes while held";
  EXPECT_EQ(b.marks, (std::vector<std::string>{"real"})) << "real-time waits go on";
  EXPECT_EQ(b.steps, 0);
  EXPECT_EQ(built, 0) << "the scene change waits for the hold to end";
  EXPECT_TRUE(w().sceneChangePending());
  EXPECT_FLOAT_EQ(w().clock().timeScale(), 2.0f) << "the hold leaves the time scale alone";
  w().setHeld(false);
  w().clock().setTimeScale(1.0f);
  step();
  EXPECT_EQ(built, 1);
  EXPECT_EQ(w().sceneName(), "Next");
}

TEST_F(Routines, OneSecondWaitWakesOnTheFrameThatReachesIt) {
  auto& b = spawnWith<Waiter>("W");
  step();
  b.startRoutine(b.WaitGame(1.0f));
  // Ten frames of 0.1 s sum to exactly 1 s in integer nanoseconds.
  w().step(9, 0.1);
  EXPECT_TRUE(b.marks.empty());
  w().step(1, 0.1);
  EXPECT_EQ(b.marks.size(), 1u);
}

TEST_F(Routines, NestedRoutinesRunToTheirEndBeforeTheParentGoesOn) {
  auto& b = spawnWith<Waiter>("W");
  step();
  b.startRoutine(b.Outer());
  // No step lies between the start and this line: starting a routine runs it at once up to its
  // first real wait, here the one inside Inner.
  EXPECT_EQ(b.marks, (std::vector<std::string>{"outer-start", "inner-start"}));
  simulate(0.2);
  EXPECT_EQ(b.marks, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
  EXPECT_EQ(b.runningRoutineCount(), 0);
}

TEST_F(Routines, StopOneStopAllDisableAndSelfStop) {
  auto& b = spawnWith<Waiter>("W");
  step();
  // Two identical routines are started so that the id is the only thing telling them apart;
  // stopping one must leave the other running.
  RoutineId a = b.startRoutine(b.CountFrames(100));
  b.startRoutine(b.CountFrames(100));
  EXPECT_EQ(b.runningRoutineCount(), 2);
  b.stopRoutine(a);
  EXPECT_EQ(b.runningRoutineCount(), 1);
  b.setEnabled(false);
  EXPECT_EQ(b.runningRoutineCount(), 0) << "disabling stops routines";
  b.setEnabled(true);
  b.marks.clear();
  b.startRoutine(b.StopSelf());
  // Three frames are more than the two waits in StopSelf need, so a missing second mark means the
  // routine was ended, not that it was still waiting.
  step(3);
  EXPECT_EQ(b.marks, (std::vector<std::string>{"before-stop"}));
  // A default-made Routine holds no coroutine to run, and id 0 reports that nothing was started.
  EXPECT_EQ(b.startRoutine(Routine{}), 0u);
}

TEST_F(Routines, ARoutineActingOnAnotherObjectEndsWhenThatObjectIsDestroyed) {
  auto& b = spawnWith<Waiter>("W");
  auto& target = spawn("T");
  step();
  b.startRoutineOn(target, b.Poke(&target));
  step(2);
  // One "!" comes from the start itself, which runs up to the first wait, and one from each of the
  // two frames.
  EXPECT_EQ(target.name(), "T!!!");
  w().destroy(target);
  step(5);  // under ASan, a resumed Poke would touch freed memory here
  EXPECT_EQ(b.runningRoutineCount(), 0);
}

TEST_F(Routines, DestroyingTheOwnerEndsItsRoutines) {
  auto& b = spawnWith<Waiter>("W");
  step();
  b.startRoutine(b.CountFrames(100));
  b.startRoutine(b.WaitGame(10.0f));
  EXPECT_EQ(w().routines().count(), 2);
  w().destroyNow(b.object());
  // Read with no step in between, so the routines must be gone as soon as destroyNow returns. The
  // steps after it would resume any that were left behind.
  EXPECT_EQ(w().routines().count(), 0);
  step(3);
}

TEST_F(Routines, ScheduledCallsRunInDueOrderAndCancel) {
  auto& o = spawn("A");
  auto& r = *o.addComponent<Recorder>();
  r.label = "a";
  step();
  journal().clear();
  // Scheduled out of due order on purpose: the delays 0.3, 0.1 and 0.2 must come out as Ping, Say,
  // Add.
  r.schedule("Add", 0.3f, OpArg(3));
  r.schedule("Ping", 0.1f);
  r.schedule("Say", 0.2f, OpArg("hi"));
  EXPECT_TRUE(r.isScheduled("Ping"));
  simulate(0.5);
  std::vector<std::string> calls;
  // Journal lines about frames, late updates and physics are left out, so that only the scheduled
  // calls are compared.
  for (auto& s : journal())
    if (s.find("frame") == std::string::npos && s.find("late") == std::string::npos &&
        s.find("physics") == std::string::npos)
      calls.push_back(s);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Ping", "a:Say hi", "a:Add3"}));
  EXPECT_EQ(r.counter, 4);
  r.schedule("Ping", 0.1f);
  r.schedule("Ping", 0.2f);
  // Without a name this cancels everything pending on the component, including both calls that
  // share the name Ping.
  r.cancelScheduled();
  EXPECT_FALSE(r.isScheduled());
  simulate(0.5);
  EXPECT_EQ(r.counter, 4);
  r.scheduleRepeating("Ping", 0.0f, 0.1f);
  w().step(10, 0.1);
  // The counter stood at 4, so it has to gain at least 9 over ten frames of 0.1 s; a lower bound
  // leaves open how many calls fall on the two ends of that span.
  EXPECT_GE(r.counter, 13);
  r.cancelScheduled("Ping");
  int c = r.counter;
  simulate(1.0);
  EXPECT_EQ(r.counter, c);
}

TEST_F(Routines, SchedulingAnUnknownOperationLogsOneLine) {
  auto& r = spawnWith<Recorder>("A");
  r.schedule("NoSuchThing", 0.1f);
  // No time has passed yet, so the name is looked up when the call is scheduled and not when it
  // falls due.
  EXPECT_EQ(logs.count("NoSuchThing"), 1);
  EXPECT_FALSE(r.isScheduled());
}

TEST_F(Routines, ScheduledCallsDieWithTheirOwner) {
  auto& r = spawnWith<Recorder>("A");
  r.schedule("Ping", 0.1f);
  w().destroyNow(r.object());
  // Runs well past the 0.1 s due time, so a call that outlived its owner would have come due here.
  simulate(0.5);
  EXPECT_EQ(w().routines().scheduledCount(), 0);
}

}  // namespace

KB_DEFINE_COMPONENT(Waiter, "Waiter")
void Waiter::describe(TypeBuilder<Waiter>&) {}
