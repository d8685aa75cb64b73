// Playback of controllers: events, transitions, cross-fades, root motion, the exit notification.

#include <gtest/gtest.h>

#include <cmath>

#include "AnimTestSupport.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace kb;
using namespace kb::test;

namespace {

// The cross-fade test uses this to predict weights after plain step() calls, so it has to equal
// the frame length those calls advance by. A 0.1 s fade is then six frames long.
constexpr float kFrame = 1.0f / 60.0f;

// Measures only how far a rotation is from identity, not its axis or sign: the Up clip's -90
// degrees about x reads as 90 here. Checks that care about the axis compare against a full
// quaternion instead.
float angleDeg(Quat q) { return angleBetween(q, identityQuat()); }

class AnimatorPlayback : public AnimFixture {
 protected:
  // A one-state controller playing `clipText`.
  Animator& single(const std::string& clipText, const std::vector<std::string>& parts = {}) {
    // The controller has one state and no transitions, so nothing but the clip decides what
    // happens. The file name is fixed, so a second call in the same test would overwrite the first
    // clip.
    write("clip.json", clipText);
    return rig(R"({ "states": [ { "name": "Only", "clip": "{DIR}/clip.json" } ] })", parts);
  }
};

// [SECTION] Events

struct EventCase {
  const char* name;
  const char* clip;
  int frames;
  double frameTime;
  // One entry per call, not per frame: a frame number repeats when several events arrive in the
  // same frame.
  std::vector<std::int64_t> hitFrames;  // frames in which Check4Hit arrives
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EventCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventTiming : public AnimatorPlayback, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTiming, RaisedOncePerPassInTheFrameThatCrossesIt) {
  const EventCase& c = GetParam();
  single(c.clip);
  // Passes the case's own frame time, because the long-frame case needs a single step of 0.24 s
  // instead of many short ones.
  w().step(c.frames, c.frameTime);
  EXPECT_EQ(probe->frames("Check4Hit"), c.hitFrames) << logs.text();
  // The clips name an operation the probe has, so a warning here would mean the event was not
  // bound, even if the frame list happened to match.
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

// Expected frames are the first whose end time reaches the event. For 0.31 s, frame 18 ends at
// 0.30 s and frame 19 at 0.3167 s, hence 19. The single 0.24 s step over a 0.1 s loop passes 0.02,
// 0.08, 0.12, 0.18 and 0.22 s, hence five calls in frame 1; the next would be at 0.28 s.
INSTANTIATE_TEST_SUITE_P(
    Clips, EventTiming,
    ::testing::Values(
        // 0.26 s lies between frames 15 (0.25 s) and 16 (0.2667 s); a 0.5 s loop passes it every 30 frames.
        EventCase{"LoopingEveryPass",
                  R"({ "length": 0.5, "loop": true, "events": [ { "time": 0.26, "op": "Check4Hit" } ] })",
                  100,
                  1.0 / 60,
                  {16, 46, 76}},
        // A non-looping clip raises its end event once when the end is reached, never while it holds.
        EventCase{"NonLoopingAtTheEnd",
                  R"({ "length": 0.31, "events": [ { "time": 0.31, "op": "Check4Hit" } ] })",
                  60,
                  1.0 / 60,
                  {19}},
        EventCase{"AtTimeZeroOnTheFirstAdvance",
                  R"({ "length": 1.0, "events": [ { "time": 0, "op": "Check4Hit" } ] })",
                  10,
                  1.0 / 60,
                  {1}},
        // One long frame crossing the loop's end raises the events of both passes it touched.
        EventCase{
            "LongFrameAcrossTheLoop",
            R"({ "length": 0.1, "loop": true, "events": [ { "time": 0.02, "op": "Check4Hit" }, { "time": 0.08, "op": "Check4Hit" } ] })",
            1,
            0.24,
            {1, 1, 1, 1, 1}}));

TEST_F(AnimatorPlayback, EventsCarryTheirArgumentToTheNamedOperation) {
  single(R"({ "length": 1.0, "events": [ { "time": 0.1, "op": "PlaySFX", "text": "Whoosh" },
                                         { "time": 0.2, "op": "AddForce", "float": -1.5 },
                                         { "time": 0.3, "op": "NobodyListens" } ] })");
  // Thirty frames are 0.5 s, past all three events. The third has no receiver, so only two calls
  // may be recorded.
  step(30);
  // Fatal on purpose: the lines below index the vector and would read out of bounds if a call were
  // absent.
  ASSERT_EQ(probe->calls.size(), 2u);
  EXPECT_EQ(probe->calls[0].text, "Whoosh");
  EXPECT_FLOAT_EQ(probe->calls[1].number, -1.5f);
}

TEST_F(AnimatorPlayback, AnEventNoBehaviourTakesIsOneContentLineAtBindNamingTheClipAndPath) {
  const std::string clip = R"({ "length": 1.0, "events": [ { "time": 0.9, "op": "Check4Hit" },
                                                          { "time": 0.5, "op": "Chek4Hit" } ] })";
  single(clip);
  // One frame is far short of 0.5 s, so a warning already present here comes from binding the
  // clip, not from reaching the event.
  step(1);
  ASSERT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  EXPECT_TRUE(
      logs.contains("CONTENT: " + (dir / "clip.json").string() + " at /events/1/op: no behaviour of 'Model'"))
      << "the file's own index, not the index after sorting by time\n"
      << logs.text();
  EXPECT_TRUE(logs.contains("'Chek4Hit'")) << logs.text();
  // Carries playback past both event times, which shows that reaching the unbound event adds no
  // second line.
  step(60);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << "once, not per frame or per pass";
  // A second animator on the same clip file binds the same bad name again, and the warning count
  // must stay at one.
  rig(R"({ "states": [ { "name": "Only", "clip": "{DIR}/clip.json" } ] })");
  step(2);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << "once per clip and name, not per animator";
}

TEST_F(AnimatorPlayback, TimeScaleZeroFreezesPoseAndEvents) {
  auto& a = single(R"({ "length": 1.0, "loop": true, "events": [ { "time": 0.2, "op": "Check4Hit" } ] })");
  // Six frames reach 0.1 s, halfway to the event at 0.2 s, so neither the frozen stretch nor this
  // one may raise it.
  step(6);
  const float before = a.normalizedTime();
  w().clock().setTimeScale(0.0f);
  step(60);
  EXPECT_FLOAT_EQ(a.normalizedTime(), before);
  EXPECT_EQ(probe->count("Check4Hit"), 0);
  w().clock().setTimeScale(1.0f);
  // Time resumes from 0.1 s and ends at 1.1 s. That passes the event once at 0.2 s; the second
  // pass would reach it only at 1.2 s.
  step(60);
  EXPECT_EQ(probe->count("Check4Hit"), 1);
}

TEST_F(AnimatorPlayback, AReceiverThatDestroysTheObjectEndsTheDispatch) {
  // Both events share the time 0.1 s, so they fall due in the same frame and the second is still
  // pending when the first one's receiver destroys the object.
  single(
      R"({ "length": 1.0, "events": [ { "time": 0.1, "op": "Check4Hit" }, { "time": 0.1, "op": "Ready" } ] })");
  probe->destroyOnHit = true;
  // The counter is static because the probe goes away with its object and its own call list cannot
  // be read afterwards. Being shared by every probe, it needs resetting before use.
  EventProbe::readyTotal = 0;
  // Tests false once the object is destroyed, whereas the raw pointer in `animated` would be left
  // dangling.
  const Ref<SceneObject> object(animated);
  step(20);
  EXPECT_FALSE(object) << "destroyed by the first event";
  EXPECT_EQ(EventProbe::readyTotal, 0) << "the dispatch stops with the object";
  step(5);
  // The system must also have dropped its entry for the destroyed animator, not merely stopped
  // raising events for it.
  EXPECT_EQ(w().system<AnimationSystem>()->animatorCount(), 0u);
}

// [SECTION] Transitions

const char* kPunchController = R"({
  "parameters": [ { "name": "Punch", "type": "trigger" }, { "name": "Defend", "type": "bool" },
                  { "name": "MovementSpeed", "type": "float" } ],
  "default": "Idle",
  "states": [ { "name": "Idle", "clip": "{DIR}/idle.json" },
              { "name": "Walk", "clip": "{DIR}/idle.json" },
              { "name": "Punch", "clip": "{DIR}/punch.json" },
              { "name": "Defend", "clip": "{DIR}/idle.json", "notifyOnExit": true } ],
  "transitions": [
    { "from": "any", "to": "Punch", "conditions": [ { "param": "Punch" } ], "toSelf": false },
    { "from": "Idle", "to": "Walk", "conditions": [ { "param": "MovementSpeed", "greater": 0.1 } ] },
    { "from": "Walk", "to": "Idle", "conditions": [ { "param": "MovementSpeed", "less": 0.1 } ] },
    { "from": "Idle", "to": "Defend", "conditions": [ { "param": "Defend", "equals": true } ] },
    { "from": "Defend", "to": "Idle", "conditions": [ { "param": "Defend", "equals": false } ] },
    { "from": "Punch", "to": "Idle", "exitTime": 0.95 } ] })";

class Transitions : public AnimatorPlayback {
 protected:
  // Idle, Walk and Defend share one looping clip without events, so only the state name tells them
  // apart and each Check4Hit comes from Punch. Both clips are written before the controller that
  // refers to them is loaded.
  Animator& fighter() {
    write("idle.json", R"({ "length": 1.0, "loop": true })");
    write("punch.json", R"({ "length": 0.5, "events": [ { "time": 0.21, "op": "Check4Hit" } ] })");
    return rig(kPunchController);
  }
};

TEST_F(Transitions, TriggerStartsTheMoveAndIsConsumed) {
  auto& a = fighter();
  step(3);
  EXPECT_EQ(a.currentStateName(), "Idle");
  a.setTrigger("Punch");
  EXPECT_TRUE(a.isTriggerSet("Punch"));
  step();
  EXPECT_EQ(a.currentStateName(), "Punch");
  EXPECT_FALSE(a.isTriggerSet("Punch")) << "the transition that used the trigger consumes it";
  // Set again while punching: the any-state transition may not restart Punch, so the trigger waits
  // (latched) and replays the move right after the exit-time return to Idle.
  a.setTrigger("Punch");
  step(28);  // 0.475 s (0.95 of 0.5 s) is reached in the 29th frame after the one that entered Punch
  EXPECT_EQ(a.currentStateName(), "Punch");
  // The hit event at 0.21 s was passed in the 13th frame of the punch (0.2167 s), and setting the
  // trigger again did not restart the move, so there is exactly one hit.
  EXPECT_EQ(probe->count("Check4Hit"), 1);
  step();
  EXPECT_EQ(a.currentStateName(), "Idle") << "exit time 0.95 of a 0.5 s clip";
  step();
  EXPECT_EQ(a.currentStateName(), "Punch") << "the latched trigger fires from Idle";
  // Leaves no trigger pending, so the Idle reached by exit time below cannot lead straight into a
  // third punch.
  a.resetTrigger("Punch");
  // The exit needs 29 frames after the entry frame, which leaves two spare frames in which Idle
  // must hold.
  step(31);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_EQ(probe->count("Check4Hit"), 2);
}

TEST_F(Transitions, BoolAndFloatConditionsFollowTheParameters) {
  auto& a = fighter();
  a.setFloat("MovementSpeed", 2.0f);
  step();
  EXPECT_EQ(a.currentStateName(), "Walk");
  a.setFloat("MovementSpeed", 0.0f);
  step();
  EXPECT_EQ(a.currentStateName(), "Idle");
  a.setBool("Defend", true);
  // Several frames instead of one, to show Defend holds while its parameter stays true: its only
  // way out requires false.
  step(5);
  EXPECT_EQ(a.currentStateName(), "Defend");
  EXPECT_TRUE(a.getBool("Defend"));
  a.setBool("Defend", false);
  step();
  EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(Transitions, AStateEnteredByNameTakesItsTransitionWithTheParametersUnchanged) {
  // Frames in Walk with the same parameters take nothing; Idle, played by name, still leaves at once for
  // Walk on the same values, and a value set back and forth within a frame changes nothing.
  auto& a = fighter();
  a.setFloat("MovementSpeed", 2.0f);
  step(4);
  ASSERT_EQ(a.currentStateName(), "Walk");
  // Changes the state but not a parameter. An evaluation that skips work when no parameter has
  // changed must still run after this, or the animator would stay in Idle with a speed of 2.
  ASSERT_TRUE(a.play("Idle"));
  step();
  EXPECT_EQ(a.currentStateName(), "Walk");
  step(3);
  // Only the value present when the step evaluates counts. Had the passing 0 been acted on, Walk
  // would have gone to Idle, whose condition is less than 0.1.
  a.setFloat("MovementSpeed", 0.0f);
  a.setFloat("MovementSpeed", 2.0f);
  step();
  EXPECT_EQ(a.currentStateName(), "Walk");
  a.setFloat("MovementSpeed", 0.05f);
  step();
  EXPECT_EQ(a.currentStateName(), "Idle") << "after quiet frames, a changed value is looked at";
}

TEST_F(Transitions, ParameterNamesResolveAfreshWhenTheControllerChanges) {
  // Names are looked up once and remembered; a new controller orders its parameters differently, and a
  // remembered index from the old one would write the wrong parameter.
  auto& a = fighter();
  a.setFloat("MovementSpeed", 2.0f);  // index 2 here
  ASSERT_EQ(a.getFloat("MovementSpeed"), 2.0f);
  // write() stores the text as given, so {DIR} is expanded here first. The controller reuses
  // idle.json, which fighter() has already written.
  const std::string other = write("other.json", expand(R"({
    "parameters": [ { "name": "MovementSpeed", "type": "float" }, { "name": "Defend", "type": "bool" },
                    { "name": "Weight", "type": "float", "default": 5 } ],
    "default": "Idle", "states": [ { "name": "Idle", "clip": "{DIR}/idle.json" } ] })"));
  ASSERT_TRUE(a.setController(other));
  a.setFloat("MovementSpeed", 3.0f);
  // With the stale index 2, this write would land on Weight, turning its default of 5 into 3,
  // while MovementSpeed at index 0 kept its old value.
  EXPECT_EQ(a.getFloat("MovementSpeed"), 3.0f);
  EXPECT_EQ(a.getFloat("Weight"), 5.0f) << "the old index of MovementSpeed is Weight's now";
  EXPECT_FALSE(a.isTriggerSet("Punch")) << "and Punch is no parameter of this one";
}

TEST_F(Transitions, PlayByNameAndUnknownNamesAreRefused) {
  auto& a = fighter();
  EXPECT_TRUE(a.play("Punch"));
  step();
  EXPECT_EQ(a.currentStateName(), "Punch");
  EXPECT_FALSE(a.play("Kick"));
  // A refused play() must leave the current state alone, not stop it or fall back to the default.
  EXPECT_EQ(a.currentStateName(), "Punch");
  EXPECT_EQ(logs.count("no state 'Kick'"), 1);
  // A missing parameter warns once however often it is set.
  for (int i = 0; i < 10; ++i) a.setTrigger("Hadouken");
  a.setBool("Punch", true);  // a trigger, not a bool
  EXPECT_EQ(logs.count("'Hadouken'"), 1);
  EXPECT_EQ(logs.count("is not a bool"), 1);
}

TEST_F(Transitions, LeavingAFlaggedStateRaisesTheExitNotification) {
  auto& a = fighter();
  // What the gameplay's state-machine hook does with it: "Ready" to the animated object.
  std::vector<std::string> left;
  // The notification comes for each state that is left, flagged or not; the flag travels in the
  // info and the subscriber decides. Recording every name while sending Ready only for flagged
  // ones lets the test check both.
  a.stateLeft.subscribe([&](const StateLeftInfo& info) {
    left.emplace_back(info.state);
    if (info.notifyOnExit) animated->sendMessage("Ready");
  });
  a.setBool("Defend", true);
  step(10);
  EXPECT_EQ(probe->count("Ready"), 0) << "entering the flagged state notifies nothing";
  a.setBool("Defend", false);
  step();
  EXPECT_EQ(probe->count("Ready"), 1);
  a.setTrigger("Punch");
  step(40);  // Idle -> Punch -> Idle: neither is flagged
  EXPECT_EQ(probe->count("Ready"), 1);
  // Punch appears last because the 40 frames include its exit-time return to Idle, which takes one
  // frame to enter and 29 to leave.
  EXPECT_EQ(left, (std::vector<std::string>{"Idle", "Defend", "Idle", "Punch"}));
  a.setBool("Defend", true);
  step();
  // Defend is still true at this point, so no transition would leave the state; the second Ready
  // can only come from play().
  a.play("Punch");  // play() leaves Defend too
  step();
  EXPECT_EQ(probe->count("Ready"), 2);
}

TEST_F(Transitions, InterruptedMoveNeverRaisesItsLaterEvents) {
  auto& a = fighter();
  a.setTrigger("Punch");
  step(6);  // 0.1 s into the punch, before its 0.2 s hit event
  a.play("Idle");
  // Long enough to pass 0.21 s had the punch kept running unseen. The trigger was consumed on
  // entry, so Idle does not start another one.
  step(60);
  EXPECT_EQ(probe->count("Check4Hit"), 0);
}

// [SECTION] Cross-fades

const char* kPoseController = R"({
  "parameters": [ { "name": "Raise", "type": "trigger" }, { "name": "Side", "type": "trigger" } ],
  "states": [ { "name": "Down", "clip": "{DIR}/down.json" }, { "name": "Up", "clip": "{DIR}/up.json" },
              { "name": "Side", "clip": "{DIR}/side.json" } ],
  "transitions": [ { "from": "any", "to": "Up", "conditions": [ { "param": "Raise" } ], "duration": 0.1 },
                   { "from": "any", "to": "Side", "conditions": [ { "param": "Side" } ], "duration": 0.1 } ] })";

class CrossFade : public AnimatorPlayback {
 protected:
  // Each track has a single key, so every clip is a constant pose and any movement of the arm
  // comes from blending. Down is 0 degrees at y 1, Up is 90 degrees at y 2, and Side turns about z
  // and has no position track.
  Animator& arm() {
    write("down.json", R"({ "length": 1, "loop": true, "tracks": [
        { "path": "Arm", "kind": "rotation", "keys": [[0, [0, 0, 0]]] },
        { "path": "Arm", "kind": "position", "keys": [[0, [0, 1, 0]]] } ] })");
    write("up.json", R"({ "length": 1, "loop": true, "tracks": [
        { "path": "Arm", "kind": "rotation", "keys": [[0, [-90, 0, 0]]] },
        { "path": "Arm", "kind": "position", "keys": [[0, [0, 2, 0]]] } ] })");
    write("side.json", R"({ "length": 1, "loop": true, "tracks": [
        { "path": "Arm", "kind": "rotation", "keys": [[0, [0, 0, 90]]] } ] })");
    auto& a = rig(kPoseController, {"Arm"});
    // Looked up after rig() because that call creates the Arm child.
    armT = animated->transform().find("Arm");
    return a;
  }
  // Not owned, and dangling once the arm is destroyed, so a test that does that must not use it
  // afterwards.
  Transform* armT = nullptr;
};

TEST_F(CrossFade, WeightsGrowLinearlyAndBlendBothPoses) {
  auto& a = arm();
  step();
  EXPECT_NEAR(angleDeg(armT->localRotation()), 0.0f, 1e-3f);
  a.setTrigger("Raise");
  step();
  EXPECT_TRUE(a.isInTransition());
  EXPECT_NEAR(a.transitionWeight(), 0.0f, 1e-6f)
      << "the frame that takes the transition still shows the old pose";
  // Frame 1 gives weight 0.1667, so 15 degrees and y 1.1667; frame 5 gives 0.8333, so 75 degrees
  // and y 1.8333. The sixth frame completes the fade and is checked after the loop.
  for (int f = 1; f <= 5; ++f) {
    step();
    const float w = f * kFrame / 0.1f;
    ASSERT_NEAR(a.transitionWeight(), w, 1e-3f) << "frame " << f;
    EXPECT_NEAR(angleDeg(armT->localRotation()), 90.0f * w, 0.05f) << "slerp at frame " << f;
    EXPECT_NEAR(armT->localPosition().y, 1.0f + w, 1e-3f) << "lerp at frame " << f;
  }
  step();
  EXPECT_FALSE(a.isInTransition());
  EXPECT_FLOAT_EQ(a.transitionWeight(), 1.0f);
  EXPECT_NEAR(angleDeg(armT->localRotation()), 90.0f, 1e-2f);
}

TEST_F(CrossFade, AnInterruptedFadeStartsFromThePoseOnScreen) {
  auto& a = arm();
  a.setTrigger("Raise");
  // The first of the four frames takes the transition at weight 0, so the fade stands at 0.5:
  // about 45 degrees and y 1.5, a pose that matches neither clip.
  step(4);  // three frames into the fade to Up
  // Copies, because the next step changes the transform they are compared with.
  const Quat shown = armT->localRotation();
  const Vec3 shownPos = armT->localPosition();
  a.setTrigger("Side");
  step();
  EXPECT_NEAR(angleBetween(armT->localRotation(), shown), 0.0f, 1e-2f) << "no pop when a fade is interrupted";
  EXPECT_NEAR(armT->localPosition().y, shownPos.y, 1e-4f);
  step(6);
  EXPECT_FALSE(a.isInTransition());
  EXPECT_NEAR(angleBetween(armT->localRotation(), eulerDegrees({0, 0, 90})), 0.0f, 1e-2f);
  // Channels the Side clip leaves alone go back to the rest pose captured at binding.
  EXPECT_NEAR(armT->localPosition().y, 0.0f, 1e-4f);
}

TEST_F(CrossFade, APartDestroyedUnderAPlayingAnimatorIsNotPosedNorIsWhatTakesItsPlace) {
  auto& a = arm();
  a.setTrigger("Raise");
  step(3);
  ASSERT_GT(angleDeg(armT->localRotation()), 1.0f) << "the arm is being posed";
  // Kept only to compare addresses later; the node must not be read through it once the arm is
  // destroyed.
  const TransformNode* armNode = &armT->node();
  w().destroyNow(armT->object());
  step(2);  // posing goes on around the destroyed part; its memory is given back at the frame's end
  SceneObject& other = spawn("Other");
  // Guards the premise: if the new object did not occupy the arm's old memory, the checks below
  // would pass without testing anything.
  ASSERT_EQ(&other.transform().node(), armNode) << "the freed placement is reused first";
  other.transform().setLocalPosition({3, 0, 0});
  // Side drives the arm's rotation, so a channel still holding the old address would turn the new
  // object towards 90 degrees. Ten frames outlast the 0.1 s fade.
  a.setTrigger("Side");
  step(10);
  EXPECT_EQ(other.transform().localRotation(), identityQuat())
      << "the animator's old channel must not pose it";
  EXPECT_EQ(other.transform().localPosition(), Vec3(3, 0, 0));
  EXPECT_EQ(a.currentStateName(), "Side");
}

// [SECTION] Root motion

TEST_F(AnimatorPlayback, RootMotionAccumulatesAcrossLoops) {
  auto& a = single(R"({ "length": 1.0, "loop": true, "tracks": [
      { "path": "", "kind": "position", "keys": [[0, [0, 0, 0]], [1, [0, 0.5, 2]]] } ] })");
  a.applyRootMotion = true;
  // Each pass travels 2 in z and 0.5 in y, so 2.5 passes give 5 and 1.25. Merely subtracting
  // successive samples would jump back by a whole pass at each wrap.
  w().step(25, 0.1);  // 2.5 s: two and a half passes
  EXPECT_NEAR(animated->transform().localPosition().z, 5.0f, 1e-3f);
  EXPECT_NEAR(animated->transform().localPosition().y, 1.25f, 1e-3f);
}

TEST_F(AnimatorPlayback, RootMotionFoldedBackEachFrameSumsToTheSameTravel) {
  auto& a = single(R"({ "length": 0.5, "tracks": [
      { "path": "", "kind": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 1]]] } ] })");
  a.applyRootMotion = true;
  float travelled = 0.0f;
  for (int i = 0; i < 60; ++i) {  // past the clip's end: a held clip moves nothing more
    step();
    travelled += animated->transform().localPosition().z;
    // Returning to zero after each reading makes the position hold just that frame's travel. It
    // also shows that the motion is added to the current position, since writing the track's
    // absolute value would sum to far more than 1.
    animated->transform().setLocalPosition(Vec3(0.0f));
  }
  EXPECT_NEAR(travelled, 1.0f, 1e-4f);
}

TEST_F(AnimatorPlayback, WithoutRootMotionTheRootTrackIsAPose) {
  single(R"({ "length": 1.0, "loop": true, "tracks": [
      { "path": "", "kind": "position", "keys": [[0, [0, 0, 0]], [1, [0, 0, 2]]] } ] })");
  w().step(25, 0.1);
  // After 2.5 s the loop is halfway through its third pass, so the root sits at the sampled z of 1
  // instead of the 5 that accumulation would give.
  EXPECT_NEAR(animated->transform().localPosition().z, 1.0f, 1e-3f);
}

// [SECTION] Property tracks

TEST_F(AnimatorPlayback, PropertyTracksDriveReflectedFields) {
  auto& a = single(R"({ "length": 1.0, "tracks": [
      { "path": "Panel", "kind": "property", "component": "Fader", "field": "alpha", "keys": [[0, 0], [1, 1]] },
      { "path": "Panel", "kind": "property", "component": "Fader", "field": "anchoredPosition",
        "keys": [[0, [0, -100]], [1, [0, 0]]] },
      { "path": "Panel", "kind": "property", "component": "Fader", "field": "label", "keys": [[0, 1]] } ] })",
                   {"Panel"});
  auto* fader = animated->transform().find("Panel")->object().addComponent<Fader>();
  // The Fader was added after the rig was built, so the tracks have to look up their components
  // again to find it.
  a.rebind();
  w().step(5, 0.1);
  // Five steps of 0.1 s reach the middle of the clip: alpha 0.5, and y halfway from -100 to 0.
  EXPECT_NEAR(fader->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(fader->anchoredPosition.y, -50.0f, 1e-3f);
  EXPECT_EQ(logs.count("Fader.label"), 1) << "a text field cannot be animated: one line, then skipped";
}

}  // namespace
