#pragma once
// Private to src/platform/anim: the per-animator state behind Animator — the loaded controller and its
// parameter values, the bindings of clip tracks to objects and fields, the two playbacks of a cross-fade,
// the sampled poses, and the state machine's transition rules. Animator.cpp drives it once a frame
// (advance, transition, sample, write); it lives apart so the component file stays about the component.

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Reflect.h"

namespace kb {

struct Animator::Runtime {
  /// What posing reads per bound object, every frame; kept small so a rig's channels fill few cache
  /// lines (the path and rest values stay with the binding).
  struct Channel {
    // The bound object's placement, posed in place; valid while its generation is the one bound.
    TransformNode* node = nullptr;
    std::uint32_t generation = 0;
    bool pos = false, rot = false, scale = false;
    bool root = false;
    // The last rotation handed to the transform and what it stored (normalised), so an unchanged
    // rotation is not normalised and stored again; a transform changed by someone else differs from
    // `storedRot` and is written.
    bool rotWritten = false;
    Quat lastRot{1, 0, 0, 0};
    Quat storedRot{1, 0, 0, 0};
  };
  struct Property {
    std::string path, component, field;
    Ref<Component> target;
    const FieldInfo* info = nullptr;
    int width = 1;
    Vec4 rest{0.0f};
    Json scratch;
    bool broken = false;
  };
  struct Pose {
    std::vector<Vec3> pos;
    std::vector<Quat> rot;
    std::vector<Vec3> scale;
    std::vector<Vec4> prop;
    /// The state whose tracks were last sampled into this pose over the rest pose, or -1: the slots no
    /// track of that state covers hold the rest pose, so sampling the same state again writes only its
    /// tracks.
    int sampledState = -1;
  };
  struct Playback {
    int state = -1;
    double time = 0.0;  // clip seconds since the state was entered
    double prevTime = 0.0;
    bool eventsDone = false;
  };

  std::shared_ptr<const AnimatorController> controller;
  std::string loadedPath;  // the `controller` path that was loaded (or failed)
  bool loadFailed = false;
  std::vector<float> params;
  /// Counts the writes that changed a parameter's value (setParam).
  std::uint64_t paramChanges = 0;
  /// After a frame that took no transition: the parameters and state it looked at. While both are the
  /// same, the transitions without an exit time (which read nothing else) still fail, and only those
  /// with one need a look; enter() and start() forget it.
  bool quiet = false;
  std::uint64_t quietChanges = 0;
  int quietState = -1;

  bool bound = false;
  std::vector<Channel> channels;
  std::vector<std::string> channelPaths;  // per channel: the path it was bound from
  std::vector<Property> props;
  std::vector<std::vector<int>>
      trackSlots;  // per state, per clip track: channel or property index, -1 unbound
  mutable std::vector<std::vector<std::uint32_t>>
      trackKeys;  // per state, per clip track: ClipTrack::sample's key
  Pose rest, poseA, poseB, out;

  Playback cur, prev;
  bool fading = false, prevFrozen = false;
  float fadeDuration = 0.0f, fadeElapsed = 0.0f;

  std::vector<int> anyTransitions;                 // indices of the any-state transitions, in order
  std::vector<std::vector<int>> stateTransitions;  // per state: indices of its own transitions, in order

  /// Parameter names already resolved (gameplay sets the same few every frame): name, type asked, index.
  struct ParamLookup {
    std::string name;
    int type = 0;
    int index = -1;
  };
  std::vector<ParamLookup> paramLookups;  // emptied when a controller starts
  static constexpr std::size_t kMaxParamLookups = 16;

  std::vector<const ClipEvent*> events;
  std::vector<int> leftStates;
  mutable std::vector<std::string> warned;

  const StateDef* state(int i) const {
    if (!controller || i < 0 || i >= static_cast<int>(controller->states().size())) return nullptr;
    return &controller->states()[static_cast<std::size_t>(i)];
  }

  /// Sets parameter `i` (a valid index), counting a change of its value.
  void setParam(int i, float value) {
    float& p = params[static_cast<std::size_t>(i)];
    if (std::bit_cast<std::uint32_t>(p) == std::bit_cast<std::uint32_t>(value)) return;
    p = value;
    ++paramChanges;
  }

  static float lengthOf(const StateDef* s) { return s && s->clip ? s->clip->length() : 1.0f; }
  /// Logs `line` the first time `key` is seen.
  void warnOnce(const std::string& key, const std::string& line) const;
  /// Takes a controller: parameters at their defaults, the default state entered, bindings to be made.
  void start(std::shared_ptr<const AnimatorController> c);
  /// Resolves every track of every state to a channel (object) or property (component field) under
  /// `self`, records the rest pose; a track without a target is skipped with one warning.
  void bind(SceneObject& self);
  /// Clip time of a playback time: wrapped for looping states, held at the end otherwise.
  float localTime(const StateDef* s, double t) const;
  /// The pose of a playback: the rest pose with the state's bound tracks sampled over it.
  void sample(const Playback& pb, Pose& pose) const;
  /// Writes `out` to the bound objects, skipping values the transforms hold already.
  void writeChannels(bool rootMotion);
  /// How far the root track moved between the playback's previous and current time (loops included).
  Vec3 rootDelta(const Playback& pb) const;
  /// Appends to `events` the clip events passed between the previous and current time.
  void collectEvents(Playback& pb);
  /// True when every condition of `t` holds for the current parameter values.
  bool conditionsHold(const TransitionDef& t) const;
  /// True when `t` has no exit time or the current state has just passed it.
  bool exitTimeReached(const TransitionDef& t) const;
  /// Enters state `to` at `offset` (normalized), cross-fading over `duration` seconds when above 0.
  void enter(int to, float duration, float offset);
  /// Takes the first transition that applies (any-state ones first), consuming its triggers.
  bool takeTransition();
};

}  // namespace kb
