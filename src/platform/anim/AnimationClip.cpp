/*
 * Loads animation clips from JSON and samples their tracks at a given time. parse() reads the
 * length first, because key and event times are checked against it and clamped to it. readTrack()
 * and readEvent() then each build one item completely before handing it to addTrack() or
 * addEvent(). addTrack() precomputes the rotation terms that sample() uses during playback. A bad
 * value throws a LoadError that parse() catches and reports, so the caller gets either a complete
 * clip or nullptr.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/anim/AnimJson.h"
#include "platform/core/Log.h"

namespace kb {

using anim::Json;
using anim::LoadError;

// Starts from key 0 with nothing remembered, so a time beyond the first pair costs a binary
// search. Repeated playback is better served by the overload that keeps `key`.
Vec4 ClipTrack::sample(float t) const {
  std::uint32_t key = 0;
  return sample(t, key);
}

// `key` is a hint the caller keeps between calls for this track; a stale one costs a search but
// does not change the result. Times before the first key or after the last hold the end value, and
// a track without keys gives zero.
Vec4 ClipTrack::sample(float t, std::uint32_t& key) const {
  const std::size_t n = times.size();
  if (n == 0) return Vec4(0.0f);
  if (n == 1 || t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  // The keys around t: the remembered pair when t still lies in it, else the last key at or before t
  // found by a binary search (the same pair: only one satisfies times[lo] <= t < times[lo + 1]).
  std::size_t lo = key;
  // The bound on lo + 1 comes first because the remembered index may be past the end. The early
  // returns leave t strictly between the first and last key, so the search yields a valid pair.
  // With keys at 0, 0.5 and 1 and t = 0.6, upper_bound finds index 2, so lo is 1 and u becomes
  // 0.2.
  if (!(lo + 1 < n && times[lo] <= t && t < times[lo + 1])) {
    lo = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    key = static_cast<std::uint32_t>(lo);
  }
  const std::size_t hi = lo + 1;
  const float span = times[hi] - times[lo];
  float u = span > 0.0f ? (t - times[lo]) / span : 1.0f;
  switch (interp) {
    case TrackInterp::Step:
      return values[lo];
    case TrackInterp::Smooth:
      // Eases in and out with zero slope at both keys: u = 0.25 becomes about 0.156, while 0.5
      // stays 0.5.
      u = u * u * (3.0f - 2.0f * u);
      break;
    case TrackInterp::Linear:
      break;
  }
  if (kind == TrackKind::Rotation) {
    // Values store a quaternion as x, y, z, w, but the Quat constructor takes w first.
    const Quat a(values[lo].w, values[lo].x, values[lo].y, values[lo].z);
    Quat q;
    // There is one span fewer than there are keys. A track that was not prepared fails this test
    // and takes the plain slerp below.
    if (spans.size() + 1 == n) {
      // glm::slerp's own steps with the time-free terms taken from the span.
      const RotationSpan& s = spans[lo];
      const Quat& z = s.to;
      if (s.lerp)
        q = Quat(glm::mix(a.w, z.w, u), glm::mix(a.x, z.x, u), glm::mix(a.y, z.y, u), glm::mix(a.z, z.z, u));
      else
        q = (std::sin((1.0f - u) * s.angle) * a + std::sin(u * s.angle) * z) / s.sinAngle;
    } else {
      const Quat b(values[hi].w, values[hi].x, values[hi].y, values[hi].z);
      q = glm::slerp(a, b, u);
    }
    return {q.x, q.y, q.z, q.w};
  }
  return values[lo] + (values[hi] - values[lo]) * u;
}

// Precomputes what slerp needs for each pair of neighbouring rotation keys. Run it again after
// changing keys: sample() compares counts only and would not notice spans made from old values.
void ClipTrack::prepare() {
  spans.clear();
  if (kind != TrackKind::Rotation || values.size() < 2 || times.size() != values.size()) return;
  spans.reserve(values.size() - 1);
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const Quat a(values[i].w, values[i].x, values[i].y, values[i].z);
    RotationSpan s;
    s.to = Quat(values[i + 1].w, values[i + 1].x, values[i + 1].y, values[i + 1].z);
    float cosTheta = glm::dot(a, s.to);
    // q and -q are the same rotation, so negating the target picks the shorter arc. A dot product
    // of -0.9 becomes 0.9, and the angle about 0.45 radians instead of 2.69.
    if (cosTheta < 0.0f) {
      s.to = -s.to;
      cosTheta = -cosTheta;
    }
    // For nearly equal keys sinAngle would approach zero and sample() divides by it, so these
    // spans are mixed linearly. The test also keeps a dot product rounded to just above 1 away
    // from acos.
    s.lerp = cosTheta > 1.0f - glm::epsilon<float>();
    if (!s.lerp) {
      s.angle = std::acos(cosTheta);
      s.sinAngle = std::sin(s.angle);
    }
    spans.push_back(s);
  }
}

bool AnimationClip::hasEvent(std::string_view op) const {
  for (const auto& e : m_events)
    if (e.op == op) return true;
  return false;
}

// The first position track with an empty path becomes the root track; later ones are stored as
// ordinary tracks. Its index is the size before the push.
void AnimationClip::addTrack(ClipTrack track) {
  if (track.kind == TrackKind::Position && track.path.empty() && m_rootTrack < 0)
    m_rootTrack = static_cast<int>(m_tracks.size());
  track.prepare();
  m_tracks.push_back(std::move(track));
}

// Keeps the events sorted by time. upper_bound places a new event after those with the same time,
// so ties stay in the order they were added.
void AnimationClip::addEvent(ClipEvent event) {
  auto at = std::upper_bound(m_events.begin(), m_events.end(), event.time,
                             [](float t, const ClipEvent& e) { return t < e.time; });
  m_events.insert(at, std::move(event));
}

namespace {

TrackKind readKind(const Json& v, const std::string& where) {
  const std::string& s = anim::text(v, where);
  if (s == "position") return TrackKind::Position;
  if (s == "rotation") return TrackKind::Rotation;
  if (s == "scale") return TrackKind::Scale;
  if (s == "property") return TrackKind::Property;
  throw LoadError{where, "unknown track kind '" + s + "' (position, rotation, scale, property)"};
}

TrackInterp readInterp(const Json& v, const std::string& where) {
  const std::string& s = anim::text(v, where);
  if (s == "linear") return TrackInterp::Linear;
  if (s == "smooth") return TrackInterp::Smooth;
  if (s == "step") return TrackInterp::Step;
  throw LoadError{where, "unknown interpolation '" + s + "' (linear, smooth, step)"};
}

// Needs track.kind to be set already. For a property the first key fixes track.width and later
// keys must match it; a bare number and a one-element array both count as width 1, and unused
// components stay zero. A rotation key is given as three Euler angles in degrees and stored as a
// quaternion.
Vec4 readValue(ClipTrack& track, const Json& v, const std::string& where, bool first) {
  if (track.kind == TrackKind::Property) {
    int width = v.is_number() ? 1 : (v.is_array() ? static_cast<int>(v.size()) : 0);
    if (width < 1 || width > 4) throw LoadError{where, "expected a number or an array of 1 to 4 numbers"};
    if (first) track.width = width;
    if (width != track.width)
      throw LoadError{where, "every key of a property track needs the same number of values"};
    Vec4 out(0.0f);
    if (v.is_number())
      out.x = anim::number(v, where);
    else
      for (int i = 0; i < width; ++i) out[i] = anim::number(v[static_cast<std::size_t>(i)], where);
    return out;
  }
  Vec3 e = anim::vec3(v, where);
  if (track.kind == TrackKind::Rotation) {
    Quat q = eulerDegrees(e);
    return {q.x, q.y, q.z, q.w};
  }
  return {e, 0.0f};
}

void readTrack(AnimationClip& clip, const Json& j, const std::string& where) {
  ClipTrack track;
  track.path = anim::text(anim::member(j, "path", where), where + "/path");
  if (!track.path.empty() && track.path[0] == '/')
    throw LoadError{where + "/path", "paths are relative (no leading '/')"};
  track.kind = readKind(anim::member(j, "kind", where), where + "/kind");
  // A rotation has width 4 because its keys are stored as quaternions. For a property this is a
  // placeholder that the first key replaces.
  track.width = track.kind == TrackKind::Rotation ? 4 : 3;
  if (j.contains("interp")) track.interp = readInterp(j["interp"], where + "/interp");
  if (track.kind == TrackKind::Property) {
    track.component = anim::text(anim::member(j, "component", where), where + "/component");
    track.field = anim::text(anim::member(j, "field", where), where + "/field");
  }
  const Json& keys = anim::member(j, "keys", where);
  const std::string kw = where + "/keys";
  if (!keys.is_array() || keys.empty()) throw LoadError{kw, "expected a non-empty array of [time, value]"};
  // Starts below zero so that a first key at time 0 passes the increasing test.
  float last = -1.0f;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string at = kw + "/" + std::to_string(i);
    const Json& k = keys[i];
    if (!k.is_array() || k.size() != 2) throw LoadError{at, "expected [time, value]"};
    float t = anim::number(k[0], at + "/0");
    // The small tolerance admits a last key that rounding put just past the end. With length 1, a
    // key at 1.00005 is accepted and stored as 1.
    if (t < 0.0f || t > clip.length() + 1e-4f) throw LoadError{at + "/0", "key time outside 0..length"};
    if (t <= last) throw LoadError{at + "/0", "key times must increase"};
    last = t;
    track.times.push_back(std::min(t, clip.length()));
    track.values.push_back(readValue(track, k[1], at + "/1", i == 0));
  }
  // Neighbouring rotation keys on opposite hemispheres would slerp the long way round.
  if (track.kind == TrackKind::Rotation)
    for (std::size_t i = 1; i < track.values.size(); ++i)
      if (glm::dot(track.values[i], track.values[i - 1]) < 0.0f) track.values[i] = -track.values[i];
  clip.addTrack(std::move(track));
}

void readEvent(AnimationClip& clip, const Json& j, std::size_t index) {
  const std::string where = "/events/" + std::to_string(index);
  ClipEvent e;
  // addEvent() sorts by time, so the position in the file is kept here.
  e.fileIndex = static_cast<int>(index);
  e.time = anim::number(anim::member(j, "time", where), where + "/time");
  if (e.time < 0.0f || e.time > clip.length() + 1e-4f)
    throw LoadError{where + "/time", "event time outside 0..length"};
  e.time = std::min(e.time, clip.length());
  e.op = anim::text(anim::member(j, "op", where), where + "/op");
  if (e.op.empty()) throw LoadError{where + "/op", "empty operation name"};
  int args = 0;
  if (j.contains("int")) {
    const Json& v = j["int"];
    if (!v.is_number_integer()) throw LoadError{where + "/int", "expected an integer"};
    // The parser stores non-negative integers as unsigned, and a huge one would wrap if read as
    // signed, so each form is compared in its own type. 3000000000 is refused, and what passes
    // fits the conversion below.
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > INT_MAX
                               : (v.get<std::int64_t>() < INT_MIN || v.get<std::int64_t>() > INT_MAX))
      throw LoadError{where + "/int", "integer " + v.dump() + " does not fit an int"};
    e.arg = OpArg(static_cast<int>(v.get<std::int64_t>()));
    ++args;
  }
  if (j.contains("float")) {
    e.arg = OpArg(anim::number(j["float"], where + "/float"));
    ++args;
  }
  if (j.contains("text")) {
    e.arg = OpArg(anim::text(j["text"], where + "/text"));
    ++args;
  }
  // Each argument overwrites e.arg, so the count is what catches an event that gives two. An event
  // without one keeps the default argument.
  if (args > 1) throw LoadError{where, "an event takes at most one of int, float, text"};
  // Refusing unknown names makes a misspelt field such as "txt" an error instead of an argument
  // that silently goes missing.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "time" && it.key() != "op" && it.key() != "int" && it.key() != "float" &&
        it.key() != "text")
      throw LoadError{where + "/" + it.key(), "unknown event field"};
  clip.addEvent(std::move(e));
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& fullPath) {
  std::string text;
  if (std::string why; !anim::readTextFile(fullPath, text, &why)) {
    anim::reportLoadError(fullPath, {"", "cannot be read (" + why + ")"}, "the clip is not loaded");
    return nullptr;
  }
  return parse(text, fullPath);
}

std::shared_ptr<AnimationClip> AnimationClip::parse(const std::string& text, const std::string& source) {
  auto clip = std::make_shared<AnimationClip>();
  clip->m_source = source;
  try {
    Json j = anim::parseJson(text);
    if (!j.is_object()) throw LoadError{"", "expected an object"};
    clip->m_length = anim::number(anim::member(j, "length", ""), "/length");
    // number() accepts a tiny value such as 1e-50, which becomes 0 as a float and is refused here.
    if (!(clip->m_length > 0.0f) || !std::isfinite(clip->m_length))
      throw LoadError{"/length", "must be above 0"};
    if (j.contains("loop")) clip->m_loop = anim::boolean(j["loop"], "/loop");
    if (j.contains("tracks")) {
      const Json& tracks = j["tracks"];
      if (!tracks.is_array()) throw LoadError{"/tracks", "expected an array"};
      for (std::size_t i = 0; i < tracks.size(); ++i)
        readTrack(*clip, tracks[i], "/tracks/" + std::to_string(i));
    }
    if (j.contains("events")) {
      const Json& events = j["events"];
      if (!events.is_array()) throw LoadError{"/events", "expected an array"};
      for (std::size_t i = 0; i < events.size(); ++i) readEvent(*clip, events[i], i);
    }
    // "name" and "comment" are allowed but not read.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "length" && it.key() != "loop" && it.key() != "tracks" && it.key() != "events" &&
          it.key() != "name" && it.key() != "comment")
        throw LoadError{"/" + it.key(), "unknown clip field"};
  } catch (const LoadError& e) {
    anim::reportLoadError(source, e, "the clip is not loaded");
    return nullptr;
  } catch (const std::exception& e) {
    anim::reportLoadError(source, {"", e.what()}, "the clip is not loaded");
    return nullptr;
  }
  return clip;
}

}  // namespace kb
