// Bad clip and controller files: one log line naming the file, no crash, and the animator carries on.

#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"

using namespace kb;
using namespace kb::test;

namespace {

// One row of the two tables below. `text` is written to disk as the file under test, and
// `mentions` is matched as a substring, so a row pins the JSON pointer or the key phrase and
// leaves the rest of the wording free.
struct BadFile {
  const char* name;
  const char* text;
  const char* mentions;  // part of the log line
};
// gtest finds this overload by argument-dependent lookup, so a failing case prints as NotJson
// rather than as the raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadClip : public AnimFixture, public ::testing::WithParamInterface<BadFile> {};

// Calls the clip loader directly, with no library or animator in between, so the single line
// counted here comes from the load itself.
TEST_P(BadClip, GivesOneLineAndNoClip) {
  const BadFile& c = GetParam();
  const std::string path = write("clip.json", c.text);
  EXPECT_EQ(AnimationClip::load(path), nullptr);
  // An ASSERT, because the substring checks below would only repeat the failure if there were no
  // line to search.
  ASSERT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  EXPECT_TRUE(logs.contains("CONTENT: " + path)) << "read like every other content file\n" << logs.text();
  EXPECT_TRUE(logs.contains(c.mentions)) << logs.text();
  EXPECT_TRUE(logs.contains("; the clip is not loaded")) << logs.text();
}

// Each row breaks one rule, so its `mentions` can be traced to that rule. Pointers count from
// zero: /tracks/0/keys/1/0 is the first track, its second key, and that key's time, here 0.2 after
// 0.5. /keys/0/1 is the value of the first key, two numbers where a scale needs three. 1e39 is
// valid JSON but above the float maximum of about 3.4e38, and 3000000000 is above the 32-bit int
// maximum of 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Files, BadClip,
    ::testing::Values(
        BadFile{"NotJson", R"({ "length": 1, )", "not valid JSON"},
        BadFile{"NoLength", R"({ "loop": true })", "at /length:"},
        BadFile{"ZeroLength", R"({ "length": 0 })", "must be above 0"},
        BadFile{"UnknownKind",
                R"({ "length": 1, "tracks": [ { "path": "A", "kind": "wobble", "keys": [[0, [0,0,0]]] } ] })",
                "at /tracks/0/kind:"},
        BadFile{
            "KeysOutOfOrder",
            R"({ "length": 1, "tracks": [ { "path": "A", "kind": "position", "keys": [[0.5, [0,0,0]], [0.2, [0,0,0]]] } ] })",
            "at /tracks/0/keys/1/0:"},
        BadFile{
            "KeyAfterTheEnd",
            R"({ "length": 1, "tracks": [ { "path": "A", "kind": "rotation", "keys": [[2, [0,0,0]]] } ] })",
            "outside 0..length"},
        BadFile{"ShortVector",
                R"({ "length": 1, "tracks": [ { "path": "A", "kind": "scale", "keys": [[0, [1, 1]]] } ] })",
                "at /tracks/0/keys/0/1:"},
        BadFile{
            "PropertyWidthChanges",
            R"({ "length": 1, "tracks": [ { "path": "A", "kind": "property", "component": "Fader", "field": "alpha",
                     "keys": [[0, 1], [1, [1, 2]]] } ] })",
            "same number of values"},
        BadFile{"TwoArguments",
                R"({ "length": 1, "events": [ { "time": 0.1, "op": "PlaySFX", "text": "a", "int": 2 } ] })",
                "at most one"},
        BadFile{"EventWithoutOp", R"({ "length": 1, "events": [ { "time": 0.1 } ] })", "at /events/0/op:"},
        // An infinite key would make the whole pose vanish; a huge event argument would be cut.
        BadFile{
            "KeyBeyondFloat",
            R"({ "length": 1, "tracks": [ { "path": "A", "kind": "rotation", "keys": [[0, [0, 1e39, 0]]] } ] })",
            "number 1e+39 is not finite or too large"},
        BadFile{"EventIntBeyondInt",
                R"({ "length": 1, "events": [ { "time": 0.1, "op": "PlaySFX", "int": 3000000000 } ] })",
                "integer 3000000000 does not fit an int"},
        BadFile{"UnknownField", R"({ "length": 1, "lenght": 2 })", "at /lenght:"}));

class BadController : public AnimFixture, public ::testing::WithParamInterface<BadFile> {};

// Goes through rig(), so the bad text reaches a live Animator by setController(). rig() returns
// the Animator even when the controller is refused, which is what lets the second half use it.
TEST_P(BadController, GivesOneLineAndTheAnimatorCarriesOn) {
  const BadFile& c = GetParam();
  write("ok.json", R"({ "length": 1 })");
  auto& a = rig(c.text);
  EXPECT_EQ(a.controllerAsset(), nullptr);
  // Counts from Error upwards, where the clip test counts from Warning: a refused controller must
  // be logged as at least an error.
  ASSERT_EQ(logs.countAtLeast(LogLevel::Error), 1) << logs.text();
  EXPECT_TRUE(logs.contains("controller.json")) << logs.text();
  EXPECT_TRUE(logs.contains(c.mentions)) << logs.text();
  // Drops the load error so that the limit below counts only the lines caused by using the
  // animator without a controller.
  logs.clear();
  // Two setTrigger calls and one play make three misuses of two kinds. A line per call would give
  // at least three and break the limit of two.
  a.setTrigger("Punch");
  a.setTrigger("Punch");
  EXPECT_FALSE(a.play("Idle"));
  step(3);
  EXPECT_EQ(a.currentStateName(), "");
  EXPECT_LE(logs.countAtLeast(LogLevel::Warning), 2) << "one line per kind of misuse, not per call:\n"
                                                     << logs.text();
}

// As with the clips, each row has a single fault. TransitionToNowhere carries an exitTime so that
// only the unknown target T is wrong, while TransitionThatCouldNeverWait declares T and leaves out
// both conditions and exitTime.
INSTANTIATE_TEST_SUITE_P(
    Files, BadController,
    ::testing::Values(
        BadFile{"NotJson", "[", "not valid JSON"},
        BadFile{"NoStates", R"({ "parameters": [] })", "at /states:"},
        BadFile{"UnknownParamType",
                R"({ "parameters": [ { "name": "A", "type": "colour" } ], "states": [ { "name": "S" } ] })",
                "at /parameters/0/type:"},
        BadFile{"DuplicateState", R"({ "states": [ { "name": "S" }, { "name": "S" } ] })", "duplicate state"},
        BadFile{"UnknownDefault", R"({ "default": "Nope", "states": [ { "name": "S" } ] })", "at /default:"},
        BadFile{
            "TransitionToNowhere",
            R"({ "states": [ { "name": "S" } ], "transitions": [ { "from": "S", "to": "T", "exitTime": 1 } ] })",
            "at /transitions/0/to:"},
        BadFile{
            "ConditionOnUnknownParam",
            R"({ "states": [ { "name": "S" } ], "transitions": [ { "from": "any", "to": "S", "conditions": [ { "param": "X" } ] } ] })",
            "no parameter named 'X'"},
        BadFile{"BoolTestedLikeAFloat",
                R"({ "parameters": [ { "name": "B", "type": "bool" } ], "states": [ { "name": "S" } ],
                     "transitions": [ { "from": "any", "to": "S", "conditions": [ { "param": "B", "greater": 1 } ] } ] })",
                "equals or notEquals"},
        BadFile{
            "TransitionThatCouldNeverWait",
            R"({ "states": [ { "name": "S" }, { "name": "T" } ], "transitions": [ { "from": "S", "to": "T" } ] })",
            "needs conditions or an exit time"}));

TEST_F(AnimFixture, MissingFilesAreLoggedOnceAndABadClipLeavesItsStateInRestPose) {
  AnimationLibrary lib;
  // Both lookups must return null, yet only the first may log: the library keeps the failure
  // instead of trying the file again.
  EXPECT_EQ(lib.controller(dir.string() + "/absent.json"), nullptr);
  EXPECT_EQ(lib.controller(dir.string() + "/absent.json"), nullptr);
  EXPECT_EQ(logs.count("absent.json"), 1) << "a failed file is remembered";
  logs.clear();

  // A negative length makes the clip invalid while the controller naming it stays valid, so the
  // controller must load and keep its state.
  write("bad.json", R"({ "length": -1 })");
  auto& a = rig(R"({ "states": [ { "name": "Idle", "clip": "{DIR}/bad.json" } ] })", {"Arm"});
  ASSERT_NE(a.controllerAsset(), nullptr);
  // Checked before any step, so the line about the clip must appear while the controller is being
  // set, not during playback.
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  EXPECT_TRUE(logs.contains("bad.json"));
  step(5);
  EXPECT_EQ(a.currentStateName(), "Idle");
}

// Ghost has two tracks and the clip is used by two states, yet one line is expected for the path.
// The Arm track in the same clip must still play, so a missing part costs only its own tracks.
TEST_F(AnimFixture, TracksOnMissingPartsAreSkippedWithOneLinePerPath) {
  write("a.json",
        R"({ "length": 1, "tracks": [ { "path": "Ghost", "kind": "rotation", "keys": [[0, [10, 0, 0]]] },
                                              { "path": "Ghost", "kind": "position", "keys": [[0, [0, 1, 0]]] },
                                              { "path": "Arm", "kind": "rotation", "keys": [[0, [0, 0, 45]]] } ] })");
  rig(R"({ "states": [ { "name": "A", "clip": "{DIR}/a.json" }, { "name": "B", "clip": "{DIR}/a.json" } ] })",
      {"Arm"});
  step(2);
  EXPECT_EQ(logs.count("'Ghost'"), 1) << logs.text();
  // The single key holds 45 degrees about z for the whole clip, so the angle does not depend on
  // how many frames have run.
  EXPECT_NEAR(angleBetween(animated->transform().find("Arm")->localRotation(), identityQuat()), 45.0f, 1e-3f);
}

}  // namespace
