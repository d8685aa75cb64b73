// The shipped animation content: every clip, controller and rig loads cleanly and fits together.

#include <gtest/gtest.h>

#include <filesystem>

#include "AnimTestSupport.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipViewer.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigPart.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace kb;
using namespace kb::test;

namespace {

namespace fs = std::filesystem;

// Returns paths without the "content/" prefix, such as "anim/clips/Punch1.json", which is the form
// the library and the rig builder take here. The lookup is relative to the working directory, and
// a missing folder makes directory_iterator throw. Subfolders are not searched. The sort is needed
// because directory iteration has no defined order, and it keeps failures in the same order on
// each machine.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator("content/" + folder))
    if (e.path().extension() == ".json") out.push_back(folder + "/" + e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AnimContent, EveryClipAndControllerLoadsWithoutALogLine) {
  // Capturing starts before the library exists, so the final check sees whatever is logged while
  // loading. It accepts no line of any level, not just no errors.
  LogCapture logs;
  AnimationLibrary lib;
  const auto clips = filesIn("anim/clips");
  // A floor on the count, since an almost empty folder would otherwise let the loop below pass
  // with little or nothing checked.
  EXPECT_GE(clips.size(), 30u);
  for (const auto& c : clips) EXPECT_NE(lib.clip(c), nullptr) << c;
  for (const auto& c : filesIn("anim/controllers")) {
    auto ctl = lib.controller(c);
    ASSERT_NE(ctl, nullptr) << c;
    for (const StateDef& s : ctl->states()) EXPECT_NE(s.clip, nullptr) << c << " state " << s.name;
  }
  EXPECT_EQ(logs.lines().size(), 0u) << logs.text();
}

TEST(AnimContent, MovesRaiseTheEventsTheGameplayWaitsFor) {
  AnimationLibrary lib;
  struct Need {
    const char* clip;
    const char* op;
  };
  // Pairs each clip with the event op it must carry. The strikes share one op, while lifting and
  // throwing have their own, so a new move needs a row here to be covered by the timing check.
  const Need needs[] = {
      {"Punch1", "Check4Hit"},       {"Punch2", "Check4Hit"},       {"Punch3", "Check4Hit"},
      {"Kick1", "Check4Hit"},        {"Kick2", "Check4Hit"},        {"JumpKick", "Check4Hit"},
      {"GroundPunch", "Check4Hit"},  {"GroundKick", "Check4Hit"},   {"WeaponAttack", "Check4Hit"},
      {"EnemyAttack1", "Check4Hit"}, {"EnemyAttack2", "Check4Hit"}, {"EnemyAttack3", "Check4Hit"},
      {"Lift", "Check4PickUp"},      {"Throw", "Check4Throw"},
  };
  for (const Need& n : needs) {
    auto clip = lib.clip(std::string("anim/clips/") + n.clip + ".json");
    ASSERT_NE(clip, nullptr) << n.clip;
    EXPECT_TRUE(clip->hasEvent(n.op)) << n.clip << " lacks " << n.op;
    // The blow lands after an anticipation, not on the first frame, and before the clip is over.
    for (const ClipEvent& e : clip->events()) {
      // Other events in the same clip, such as sounds, may sit at any time. Each event with the
      // needed op is held to both bounds, so a clip with two hit checks needs both in range. For a
      // clip 0.4 s long, the time must lie strictly between 0.05 s and 0.3 s.
      if (e.op != n.op) continue;
      EXPECT_GT(e.time, 0.05f) << n.clip;
      EXPECT_LT(e.time, clip->length() * 0.75f) << n.clip;
    }
  }
  // Every attack state of both controllers plays a clip with a hit check.
  for (const char* c : {"anim/controllers/Fighter.json", "anim/controllers/Enemy.json"}) {
    auto ctl = lib.controller(c);
    ASSERT_NE(ctl, nullptr);
    for (const StateDef& s : ctl->states()) {
      // rfind with position 0 can only match at the start, so this is a prefix test: "Punch2"
      // matches, but "JumpKick" does not match "Kick" and has to be named outright. A state whose
      // name fits none of these patterns is not checked.
      const bool attack = s.name.rfind("Punch", 0) == 0 || s.name.rfind("Kick", 0) == 0 ||
                          s.name.rfind("Attack", 0) == 0 || s.name.rfind("Ground", 0) == 0 ||
                          s.name == "JumpKick" || s.name == "WeaponAttack";
      // "GroundHit" is caught by the "Ground" prefix although it is not treated as an attack, so
      // it is let out by name.
      if (!attack || s.name == "GroundHit") continue;
      // The clip pointer is tested first, so a state without a clip is reported as a failure
      // instead of being dereferenced.
      EXPECT_TRUE(s.clip && s.clip->hasEvent("Check4Hit")) << c << " " << s.name;
    }
  }
}

TEST(AnimContent, ControllersDefineTheParametersTheGameplaySets) {
  AnimationLibrary lib;
  struct P {
    const char* name;
    ParamType type;
  };
  const P fighter[] = {{"JumpUp", ParamType::Trigger},
                       {"Hit1", ParamType::Trigger},
                       {"Hit2", ParamType::Trigger},
                       {"Idle", ParamType::Trigger},
                       {"KnockDown_Up", ParamType::Trigger},
                       {"KnockDown_Down", ParamType::Trigger},
                       {"KnockDown_End", ParamType::Trigger},
                       {"StandUp", ParamType::Trigger},
                       {"Pickup", ParamType::Trigger},
                       {"PK_Pickup_Success", ParamType::Trigger},
                       {"PK_Pickup_Fail", ParamType::Trigger},
                       {"isGrounded", ParamType::Bool},
                       {"Falling", ParamType::Bool},
                       {"JumpInProgress", ParamType::Bool},
                       {"JumpKickActive", ParamType::Bool},
                       {"Defend", ParamType::Bool},
                       {"Death", ParamType::Bool},
                       {"MovementSpeed", ParamType::Float},
                       {"Punch1", ParamType::Trigger},
                       {"Kick1", ParamType::Trigger},
                       {"JumpKick", ParamType::Trigger},
                       {"PK_Picking", ParamType::Trigger},
                       {"PK_Throw", ParamType::Trigger}};
  // The types differ between the two controllers: "Defend" and "Death" are triggers here but bools
  // for the fighter, so the lists cannot be merged.
  const P enemy[] = {{"Idle", ParamType::Trigger},           {"Hit1", ParamType::Trigger},
                     {"Hit2", ParamType::Trigger},           {"Defend", ParamType::Trigger},
                     {"Death", ParamType::Trigger},          {"KnockDown_Up", ParamType::Trigger},
                     {"KnockDown_Down", ParamType::Trigger}, {"KnockDown_End", ParamType::Trigger},
                     {"StandUp", ParamType::Trigger},        {"GroundHit", ParamType::Trigger},
                     {"PickedUp", ParamType::Trigger},       {"isDead", ParamType::Bool},
                     {"MovementSpeed", ParamType::Float},    {"Attack1", ParamType::Trigger}};
  // The list is taken as const auto& so that it stays an array and the loop knows its length,
  // which differs between the two calls. A failed ASSERT returns from the lambda only, so a broken
  // Fighter file does not keep Enemy from being checked.
  auto check = [&](const char* file, const auto& list) {
    auto ctl = lib.controller(file);
    ASSERT_NE(ctl, nullptr) << file;
    for (const P& p : list) {
      const int i = ctl->findParameter(p.name);
      // Has to stop here on a negative index: cast to size_t, -1 would become a huge subscript on
      // the next line.
      ASSERT_GE(i, 0) << file << " lacks " << p.name;
      EXPECT_EQ(ctl->parameters()[static_cast<std::size_t>(i)].type, p.type) << file << " " << p.name;
    }
  };
  check("anim/controllers/Fighter.json", fighter);
  check("anim/controllers/Enemy.json", enemy);
}

class Rigs : public AnimFixture {};

TEST_F(Rigs, EveryRigBuildsAndItsControllerBindsEveryTrack) {
  for (const auto& file : filesIn("anim/rigs")) {
    SceneObject* rig = buildRig(w(), file);
    ASSERT_NE(rig, nullptr) << file;
    EXPECT_GE(rig->getComponentsInChildren<RigPart>().size(), 15u) << file;
    for (const char* point : {"WeaponBone", "HeadPoint", "BackPoint", "PickupPosition"})
      EXPECT_NE(rig->transform().findDeep(point), nullptr) << file << " lacks " << point;
    // A rig without an Animator is accepted and skips this part, but it still needs its parts and
    // the four attachment points.
    if (auto* a = rig->getComponent<Animator>()) {
      ASSERT_NE(a->controllerAsset(), nullptr) << file;
      for (const StateDef& s : a->controllerAsset()->states()) {
        // Entering each state and evaluating with a zero time step puts its clip to use on this
        // rig. The results are not checked here; a track that fails to bind is expected to show up
        // as a log line, which the check after the loop catches.
        a->play(s.name, 0.5f);
        a->evaluate(0.0f);
      }
    }
  }
  EXPECT_EQ(logs.lines().size(), 0u) << logs.text();
}

TEST_F(Rigs, TheFighterPunchLandsAtTheStrikeAndReturnsToIdle) {
  SceneObject* rig = buildRig(w(), "anim/rigs/Fighter_Red.json");
  ASSERT_NE(rig, nullptr);
  auto* probe = rig->addComponent<EventProbe>();
  auto* a = rig->getComponent<Animator>();
  // Lets the rig take up its idle pose first, so the hand position read next is a fair baseline
  // for the reach of the punch.
  step(10);
  const Vec3 restHand = rig->transform().findDeep("Hand_L")->position();
  a->setTrigger("Punch1");
  step();  // enters Punch1
  const std::int64_t start = w().clock().frameCount();
  Vec3 handAtHit{0.0f};
  // The 60 frame limit ends the loop if the event never comes. The hand is read after each step,
  // so the last value kept belongs to the frame in which the event arrived.
  while (probe->count("Check4Hit") == 0 && w().clock().frameCount() < start + 60) {
    step();
    handAtHit = rig->transform().findDeep("Hand_L")->position();
  }
  ASSERT_EQ(probe->count("Check4Hit"), 1);
  // The jab's strike ends at 0.12 s: the 8th frame of the state (0.1167 s < 0.12 <= 0.1333 s).
  EXPECT_EQ(w().clock().frameCount() - start, 8);
  EXPECT_GT(handAtHit.z - restHand.z, 0.25f) << "the fist is out in front when the blow lands";
  EXPECT_EQ(probe->count("PlaySFX"), 1);
  // 40 more frames are about 0.67 s, time enough for the punch to end. The repeated count then
  // shows that the hit check did not fire again on the way back to Idle.
  step(40);
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_EQ(probe->count("Check4Hit"), 1);
}

TEST_F(Rigs, TheEnemyBlockReportsItsEnd) {
  SceneObject* rig = buildRig(w(), "anim/rigs/Enemy_Thug.json");
  ASSERT_NE(rig, nullptr);
  auto* a = rig->getComponent<Animator>();
  int notified = 0;
  // Adds 1 only for an exit whose flag is set. Leaving Idle for Defend also leaves a state, so the
  // zero after 20 frames shows that this exit carries no flag; the single count at frame 50 comes
  // from the end of the block.
  a->stateLeft.subscribe([&](const StateLeftInfo& i) { notified += i.notifyOnExit; });
  a->setTrigger("Defend");
  step(20);
  EXPECT_EQ(a->currentStateName(), "Defend");
  EXPECT_EQ(notified, 0);
  step(30);
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_EQ(notified, 1);
}

TEST_F(Rigs, ABadRigFileLeavesNothingBehind) {
  const std::size_t before = w().objectCount();
  // The first part is valid and the second names a parent that no part defines, so the failure
  // comes with good data already read. The object count must still return to its starting value.
  // Indices in the message count from zero, so /parts/1 is "Arm".
  write("rig.json", R"({ "parts": [ { "name": "Hips", "size": [1, 1, 1], "color": "#00ff00" },
                                    { "name": "Arm", "parent": "Shoulder", "size": [1, 1, 1], "color": "#ff0000" } ] })");
  EXPECT_EQ(buildRig(w(), (dir / "rig.json").string()), nullptr);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 1) << logs.text();
  EXPECT_TRUE(logs.contains("at /parts/1/parent:")) << logs.text();
  EXPECT_EQ(w().objectCount(), before);
  // Without this, lines from the first file would still be in the capture when the second is
  // checked.
  logs.clear();
  write("rig2.json", R"({ "parts": [ { "name": "Hips", "size": [1, 1, 1], "color": "nopalette" } ] })");
  EXPECT_EQ(buildRig(w(), (dir / "rig2.json").string()), nullptr);
  EXPECT_TRUE(logs.contains("at /parts/0/color:")) << logs.text();
}

}  // namespace

namespace {

namespace fs = std::filesystem;

TEST_F(Rigs, TheClipViewerWritesAContactSheetAndRefusesWhatItCannotShow) {
  const std::string png = (dir / "sheet.png").string();
  ASSERT_TRUE(runClipViewer("Fighter_Red", "Punch1", png)) << logs.text();
  ASSERT_TRUE(fs::exists(png));
  EXPECT_GT(fs::file_size(png), 4000u) << "eight panels of a posed rig, not a blank sheet";
  // Drops whatever the successful run logged, so the count of two below means one error for each
  // refused call.
  logs.clear();
  EXPECT_FALSE(runClipViewer("Fighter_Red", "NoSuchClip", png));
  EXPECT_FALSE(runClipViewer("Fighter_Red", "NoSuchClip", ""))
      << "the windowed viewer refuses a missing clip too";
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 2) << logs.text();
}

}  // namespace
