/*
 * Turns an animator's controller into bound tracks, sampled poses and state changes. start() takes
 * the controller, sorts its transitions by source state and enters the default state; bind() then
 * gives each clip track a slot index that the poses share, so it has to run before sample() or
 * writeChannels(). takeTransition() tests candidates through conditionsHold() and
 * exitTimeReached(), and hands the winner to enter(), which sets up the playbacks for a cut or a
 * fade. Root motion, events and exit times all read the step from a playback's prevTime to its
 * time, which the caller advances.
 */
#include "platform/anim/AnimatorRuntime.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace kb {

namespace {
constexpr int kMaxLoopPasses = 8;  // a frame crossing more loops than this raises each event this often
}  // namespace

// Keys stay in `warned` when another controller starts, so a repeated bind does not log the same
// missing target again.
void Animator::Runtime::warnOnce(const std::string& key, const std::string& line) const {
  if (std::find(warned.begin(), warned.end(), key) != warned.end()) return;
  warned.push_back(key);
  logWarning(line);
}

// Clears `bound`, so bind() has to run again before posing, and until then enter() cuts instead of
// fading. With a null controller the parameters are empty and the current state is -1.
void Animator::Runtime::start(std::shared_ptr<const AnimatorController> c) {
  controller = std::move(c);
  bound = false;
  quiet = false;
  fading = prevFrozen = false;
  cur = prev = Playback{};
  params.clear();
  leftStates.clear();
  paramLookups.clear();
  if (!controller) return;
  for (const ParamDef& p : controller->parameters()) params.push_back(p.defaultValue);
  // Transitions by where they start, each list in the controller's order: a frame looks only at the
  // any-state ones and those of its state.
  anyTransitions.clear();
  // One list per state, so a state index is also a valid index here; assign() also drops the lists
  // of the previous controller.
  stateTransitions.assign(controller->states().size(), {});
  const auto& ts = controller->transitions();
  for (std::size_t i = 0; i < ts.size(); ++i) {
    // A source index outside the states, other than -1, lands in neither list, so that transition
    // is not considered.
    if (ts[i].from == -1)
      anyTransitions.push_back(static_cast<int>(i));
    else if (ts[i].from >= 0 && static_cast<std::size_t>(ts[i].from) < stateTransitions.size())
      stateTransitions[static_cast<std::size_t>(ts[i].from)].push_back(static_cast<int>(i));
  }
  // An out-of-range default is pulled to the nearest state: with 3 states, 5 becomes 2. The empty
  // case is split off because clamp needs an upper bound no lower than 0.
  cur.state = controller->states().empty() ? -1
                                           : std::clamp(controller->defaultState(), 0,
                                                        static_cast<int>(controller->states().size()) - 1);
}

void Animator::Runtime::bind(SceneObject& self) {
  channels.clear();
  channelPaths.clear();
  props.clear();
  trackSlots.clear();
  trackKeys.clear();
  bound = true;
  if (!controller) return;
  std::vector<Vec3> restPos, restScale;
  std::vector<Quat> restRot;
  // Returns one channel per path, however many tracks and states use it, so a slot means the same
  // object in every pose. The rest values wait in local vectors because the poses are sized once
  // all channels are known.
  auto channelFor = [&](const std::string& path) -> int {
    for (std::size_t i = 0; i < channelPaths.size(); ++i)
      if (channelPaths[i] == path) return static_cast<int>(i);
    SceneObject* o = path.empty() ? &self : self.findChild(path);
    if (!o) {
      warnOnce("path:" + path,
               fmt::format("ANIM: [{}] no object at '{}' for the controller '{}'; its tracks are skipped",
                           self.path(), path, controller->source()));
      return -1;
    }
    Channel ch;
    ch.node = &o->transform().node();
    ch.generation = ch.node->generation;
    ch.root = path.empty();
    channels.push_back(ch);
    channelPaths.push_back(path);
    restPos.push_back(o->transform().localPosition());
    restRot.push_back(o->transform().localRotation());
    restScale.push_back(o->transform().localScale());
    return static_cast<int>(channels.size()) - 1;
  };
  // The first track to bind a field fixes its width; a later track on the same field with another
  // width gets -1 and is skipped.
  auto propertyFor = [&](const ClipTrack& t) -> int {
    for (std::size_t i = 0; i < props.size(); ++i)
      if (props[i].path == t.path && props[i].component == t.component && props[i].field == t.field)
        return props[i].width == t.width ? static_cast<int>(i) : -1;
    SceneObject* o = t.path.empty() ? &self : self.findChild(t.path);
    const TypeInfo* type = TypeRegistry::find(t.component);
    Component* c = (o && type) ? o->getComponent(*type) : nullptr;
    const FieldInfo* f = type ? type->findField(t.field) : nullptr;
    if (!c || !f) {
      warnOnce("prop:" + t.path + ":" + t.component + "." + t.field,
               fmt::format(
                   "ANIM: [{}] no {} with field '{}' at '{}' for the controller '{}'; the track is skipped",
                   self.path(), t.component, t.field, t.path, controller->source()));
      return -1;
    }
    Property p;
    p.path = t.path;
    p.component = t.component;
    p.field = t.field;
    p.target = Ref<Component>(c);
    p.info = f;
    p.width = t.width;
    // The field's present value serves two ends: it becomes the rest value, and its JSON shape
    // decides whether the track fits. A width of 3 needs an array of exactly 3 entries; an entry
    // that is not a number rests at 0.
    Json now;
    f->access->write(c, now);
    if (t.width == 1 && now.is_number()) {
      p.rest.x = now.get<float>();
      p.scratch = 0.0;
    } else if (now.is_array() && static_cast<int>(now.size()) == t.width) {
      for (int i = 0; i < t.width; ++i)
        p.rest[i] = now[static_cast<std::size_t>(i)].is_number()
                        ? now[static_cast<std::size_t>(i)].get<float>()
                        : 0.0f;
      p.scratch = Json::array();
      for (int i = 0; i < t.width; ++i) p.scratch.push_back(0.0);
    } else {
      warnOnce("prop:" + t.path + ":" + t.component + "." + t.field,
               fmt::format("ANIM: [{}] field {}.{} does not hold {} number(s); the track is skipped",
                           self.path(), t.component, t.field, t.width));
      return -1;
    }
    props.push_back(std::move(p));
    return static_cast<int>(props.size()) - 1;
  };
  for (const StateDef& s : controller->states()) {
    std::vector<int> slots;
    if (s.clip) {
      for (const ClipTrack& t : s.clip->tracks()) {
        // A failed track still stores its -1, keeping the slots parallel to the clip's tracks,
        // since sample() walks both with one index.
        int slot = -1;
        if (t.kind == TrackKind::Property) {
          slot = propertyFor(t);
        } else {
          slot = channelFor(t.path);
          if (slot >= 0) {
            // The flags add up over all states. A part no clip animates stays unflagged, and
            // writeChannels() leaves it to whoever else moves the object.
            Channel& ch = channels[static_cast<std::size_t>(slot)];
            (t.kind == TrackKind::Position   ? ch.pos
             : t.kind == TrackKind::Rotation ? ch.rot
                                             : ch.scale) = true;
          }
        }
        slots.push_back(slot);
      }
    }
    // Has to come before the move below, which empties `slots`.
    trackKeys.emplace_back(slots.size(), 0u);
    trackSlots.push_back(std::move(slots));
  }
  for (Pose* p : {&rest, &poseA, &poseB, &out}) {
    p->pos.resize(channels.size());
    p->rot.resize(channels.size());
    p->scale.resize(channels.size());
    p->prop.resize(props.size());
  }
  for (std::size_t i = 0; i < channels.size(); ++i) {
    rest.pos[i] = restPos[i];
    rest.rot[i] = restRot[i];
    rest.scale[i] = restScale[i];
  }
  for (std::size_t i = 0; i < props.size(); ++i) rest.prop[i] = props[i].rest;
  out = rest;
  // No state has been sampled yet, so -1 makes the first sample() of a real state start from a
  // full copy of the rest pose.
  poseA.sampledState = poseB.sampledState = out.sampledState = -1;
}

float Animator::Runtime::localTime(const StateDef* s, double t) const {
  if (!s || !s->clip) return 0.0f;
  const double len = s->clip->length();
  // Wraps in double and narrows afterwards, so a long-running loop keeps its precision. With a
  // length of 2, time 5 gives 1 when looping and 2 when not.
  if (s->loop) return static_cast<float>(std::fmod(t, len));
  return static_cast<float>(std::min(t, len));
}

void Animator::Runtime::sample(const Playback& pb, Pose& pose) const {
  // A negative state is tested apart because it would match a pose marked -1, whose contents may
  // be a leftover blend rather than the rest pose.
  if (pose.sampledState != pb.state || pb.state < 0) {
    pose.pos = rest.pos;  // same sizes: copies without allocating
    pose.rot = rest.rot;
    pose.scale = rest.scale;
    pose.prop = rest.prop;
    pose.sampledState = pb.state;
  }
  const StateDef* s = state(pb.state);
  if (!s || !s->clip) return;
  const float t = localTime(s, pb.time);
  const auto& tracks = s->clip->tracks();
  const auto& slots = trackSlots[static_cast<std::size_t>(pb.state)];
  auto& keys = trackKeys[static_cast<std::size_t>(pb.state)];
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const int slot = slots[i];
    if (slot < 0) continue;
    const ClipTrack& tr = tracks[i];
    const Vec4 v = tr.sample(t, keys[i]);
    const auto k = static_cast<std::size_t>(slot);
    switch (tr.kind) {
      case TrackKind::Position:
        pose.pos[k] = Vec3(v);
        break;
      case TrackKind::Rotation:
        // The track keeps x, y, z, w, while the constructor takes w first.
        pose.rot[k] = Quat(v.w, v.x, v.y, v.z);
        break;
      case TrackKind::Scale:
        pose.scale[k] = Vec3(v);
        break;
      case TrackKind::Property:
        pose.prop[k] = v;
        break;
    }
  }
}

namespace {
// Bit for bit, so a value differing only in the sign of a zero is still written.
bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool sameBits(Vec3 a, Vec3 b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }
bool sameBits(Quat a, Quat b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z) && sameBits(a.w, b.w);
}
}  // namespace

void Animator::Runtime::writeChannels(bool rootMotion) {
  for (std::size_t i = 0; i < channels.size(); ++i) {
    Channel& ch = channels[i];
    TransformNode* tf = ch.node;
    if (!tf || tf->generation != ch.generation) continue;  // the object was destroyed
    // With root motion on, the root's position is left out here, so the clip does not pull the
    // object back to its authored place.
    if (ch.pos && !(ch.root && rootMotion) && !sameBits(tf->localPosition, out.pos[i]))
      tf->setLocalPosition(out.pos[i]);
    if (ch.rot) {
      const Quat& r = out.rot[i];
      // Comparing `r` with the transform alone would not do: the stored value is normalised and
      // may differ in its bits from what was handed in. So the input is checked against the last
      // input, and the transform against what it stored then.
      if (!ch.rotWritten || !sameBits(r, ch.lastRot) || !sameBits(tf->localRotation, ch.storedRot)) {
        tf->setLocalRotation(r);
        ch.rotWritten = true;
        ch.lastRot = r;
        // Read back after the setter, to hold the normalised form.
        ch.storedRot = tf->localRotation;
      }
    }
    if (ch.scale && !sameBits(tf->localScale, out.scale[i])) tf->setLocalScale(out.scale[i]);
  }
}

Vec3 Animator::Runtime::rootDelta(const Playback& pb) const {
  const StateDef* s = state(pb.state);
  if (!s || !s->clip || s->clip->rootTrack() < 0) return Vec3(0.0f);
  const ClipTrack& tr = s->clip->tracks()[static_cast<std::size_t>(s->clip->rootTrack())];
  const double len = s->clip->length();
  auto at = [&](double t) { return Vec3(tr.sample(static_cast<float>(t))); };
  // Both times are held at the clip's end, so a finished state yields zero movement.
  if (!s->loop) return at(std::min(pb.time, len)) - at(std::min(pb.prevTime, len));
  const double kp = std::floor(pb.prevTime / len), kc = std::floor(pb.time / len);
  // Difference of the two wrapped positions plus one full clip's travel per loop crossed. For a 2
  // second clip moving 3 units evenly, going from 1.5 to 2.5 gives 0.75 - 2.25 + 3 = 1.5 units.
  return at(pb.time - kc * len) - at(pb.prevTime - kp * len) +
         static_cast<float>(kc - kp) * (at(len) - at(0.0));
}

// Appends without clearing `events`. The pointers lead into the clip's own event list, so they
// hold only while that clip is alive.
void Animator::Runtime::collectEvents(Playback& pb) {
  const StateDef* s = state(pb.state);
  if (!s || !s->clip || pb.time <= pb.prevTime) return;
  const auto& evs = s->clip->events();
  if (evs.empty()) return;
  const double len = s->clip->length();
  const double p = pb.prevTime, c = pb.time;
  if (!s->loop) {
    if (pb.eventsDone) return;
    // The step excludes its end time, so an event placed exactly at the clip's end would be missed
    // without this case. `eventsDone` then stops it from being raised again while the state is
    // held at its end.
    const bool ended = c >= len;
    for (const ClipEvent& e : evs)
      if (e.time >= p && (e.time < c || ended)) events.push_back(&e);
    pb.eventsDone = ended;
    return;
  }
  const double first = std::floor(p / len);
  // For a 0.5 second loop stepped from 0 to 10, `last` is 7 rather than 20, and an event at 0.25
  // is raised 8 times.
  const double last = std::min(std::floor(c / len), first + kMaxLoopPasses - 1);
  for (double k = first; k <= last; k += 1.0)
    for (const ClipEvent& e : evs) {
      const double t = k * len + e.time;
      // An event exactly at `c` is left for the step that begins there, so two adjoining steps do
      // not both raise it.
      if (t >= p && t < c) events.push_back(&e);
    }
}

// An empty list holds, which leaves the decision to the exit time. Each condition's `param` has to
// be a valid parameter index.
bool Animator::Runtime::conditionsHold(const TransitionDef& t) const {
  for (const TransitionCondition& c : t.conditions) {
    const float v = params[static_cast<std::size_t>(c.param)];
    bool ok = false;
    switch (c.op) {
      case CondOp::TriggerSet:
        ok = v != 0.0f;
        break;
      case CondOp::BoolEquals:
        ok = (v != 0.0f) == (c.value != 0.0f);
        break;
      case CondOp::Greater:
        ok = v > c.value;
        break;
      case CondOp::Less:
        ok = v < c.value;
        break;
      case CondOp::Equals:
        // Ints are stored as floats too, so equality allows a small tolerance.
        ok = std::fabs(v - c.value) < 1e-6f;
        break;
      case CondOp::NotEquals:
        ok = std::fabs(v - c.value) >= 1e-6f;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::Runtime::exitTimeReached(const TransitionDef& t) const {
  if (!t.hasExitTime) return true;
  const StateDef* s = state(cur.state);
  const double len = lengthOf(s);
  const double pn = cur.prevTime / len, cn = cur.time / len;
  // In a loop, an exit time below 1 comes round once per pass and is true just for the step that
  // crosses it. With 0.75, going from 1.7 to 1.8 passes (floor 1 against 0), but 1.8 to 1.9 does
  // not. If the conditions fail on that step, the transition waits for the next pass.
  if (s && s->loop && t.exitTime < 1.0f)
    return cn >= t.exitTime && std::floor(cn - t.exitTime) > std::floor(pn - t.exitTime);
  // Here it stays true once reached, so conditions that come to hold later can still take the
  // transition.
  return cn >= t.exitTime;
}

void Animator::Runtime::enter(int to, float duration, float offset) {
  // Recorded for every state left, including one that restarts itself, whatever its notifyOnExit
  // says.
  if (cur.state >= 0) leftStates.push_back(cur.state);
  quiet = false;
  // A fade needs a state to leave and poses sized by bind(); otherwise the change is a cut.
  if (duration > 0.0f && cur.state >= 0 && bound) {
    if (fading) {
      // Interrupted fade: fade out of what is on screen now.
      poseA = out;
      // The copy is a blend and not one state's samples, so a later sample() into this pose must
      // begin from the rest pose.
      poseA.sampledState = -1;
      prevFrozen = true;
    } else {
      prev = cur;
      prevFrozen = false;
    }
    fading = true;
    fadeElapsed = 0.0f;
    fadeDuration = duration;
  } else {
    fading = false;
  }
  // Must follow the copy into `prev` and the `leftStates` entry, which both need the old playback.
  cur = Playback{};
  cur.state = to;
  // An offset of 0.25 in a 2 second clip starts at 0.5. Setting both times alike means the skipped
  // part gives no events and no root movement.
  cur.time = cur.prevTime = static_cast<double>(offset) * lengthOf(state(to));
}

bool Animator::Runtime::takeTransition() {
  const auto& ts = controller->transitions();
  static const std::vector<int> kNone;
  const std::vector<int>& own =
      cur.state >= 0 && static_cast<std::size_t>(cur.state) < stateTransitions.size()
          ? stateTransitions[static_cast<std::size_t>(cur.state)]
          : kNone;
  // Exit-time transitions are still examined on a quiet frame, because playback time moves on
  // without any parameter changing.
  const bool timelessFail = quiet && quietChanges == paramChanges && quietState == cur.state;
  for (int pass = 0; pass < 2; ++pass) {
    for (const int i : pass == 0 ? anyTransitions : own) {
      const TransitionDef& t = ts[static_cast<std::size_t>(i)];
      if (timelessFail && !t.hasExitTime) continue;
      if (pass == 0 && t.to == cur.state && !t.toSelf) continue;
      if (!conditionsHold(t) || !exitTimeReached(t)) continue;
      // Triggers are cleared only once the whole transition has passed, so a trigger whose other
      // conditions fail stays set for a later frame.
      for (const TransitionCondition& c : t.conditions)
        if (c.op == CondOp::TriggerSet) setParam(c.param, 0.0f);
      enter(t.to, t.duration, t.offset);
      return true;
    }
  }
  // Reached only when neither pass took a transition, which is what makes the snapshot valid for
  // the next call.
  quiet = true;
  quietChanges = paramChanges;
  quietState = cur.state;
  return false;
}

}  // namespace kb
