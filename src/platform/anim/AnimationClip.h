#pragma once
// Animation clips: keyframed tracks on objects of an animated tree (by path), a length, a loop flag,
// and events at times that call named operations on the animated object.
//
// File format (content/anim/clips/NAME.json; comments allowed):
//   {
//     "length": 0.5,                 // seconds, > 0
//     "loop": false,
//     "tracks": [
//       { "path": "Hips/Torso", "kind": "rotation", "interp": "smooth",
//         "keys": [[0.0, [0, 0, 0]], [0.2, [10, 0, 0]]] },     // Euler degrees (Z, then X, then Y)
//       { "path": "", "kind": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 0.3]]] },
//       { "path": "Hips", "kind": "scale", "keys": [[0, [1, 1, 1]]] },
//       { "path": "Panel", "kind": "property", "component": "UIRect", "field": "alpha",
//         "keys": [[0, 0.0], [0.3, 1.0]] }                      // 1 to 4 numbers per key
//     ],
//     "events": [ { "time": 0.22, "op": "Check4Hit" },
//                 { "time": 0.05, "op": "PlaySFX", "text": "Whoosh" },   // or "int": 3 / "float": 1.5
//     ]
//   }
// Paths are relative to the object carrying the Animator ("" is that object itself). "interp" is
// "linear" (default), "smooth" (ease in and out between keys) or "step". A position track on "" is the
// root track: with root motion on, its displacement moves the animated object (see Animator.h).
// "property" tracks bind to a described field of a component (by type name and field name) through
// reflection; the field must read a number or an array of numbers (UI rectangle position, alpha, ...).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace kb {

enum class TrackKind { Position, Rotation, Scale, Property };
enum class TrackInterp { Linear, Smooth, Step };

/// One keyframed channel. Values are stored as Vec4: xyz for position and scale, a quaternion
/// (x, y, z, w) for rotation, 1..4 numbers for properties.
struct ClipTrack {
  std::string path;
  TrackKind kind = TrackKind::Position;
  TrackInterp interp = TrackInterp::Linear;
  std::string component;     ///< property tracks: component type name
  std::string field;         ///< property tracks: field name
  int width = 3;             ///< number of floats per key (rotation: 4)
  std::vector<float> times;  ///< ascending, within [0, length]
  std::vector<Vec4> values;

  /// Rotation tracks: the parts of the slerp between keys i and i + 1 that do not depend on time (the
  /// end key on the near hemisphere, its angle and that angle's sine), made once by
  /// AnimationClip::addTrack so a frame pays for two sines instead of an arc cosine and three sines.
  /// Without them (a track built and sampled on its own) sample() takes glm::slerp; both give the
  /// same bits.
  struct RotationSpan {
    Quat to{1, 0, 0, 0};
    float angle = 0.0f;
    float sinAngle = 1.0f;
    bool lerp = false;  ///< keys closer than slerp can divide by: component-wise mix
  };
  std::vector<RotationSpan> spans;
  /// Fills `spans` (rotation tracks; clears them otherwise).
  void prepare();

  /// Value at clip time `t` (clamped to the first and last key). Rotation tracks slerp.
  Vec4 sample(float t) const;
  /// The same value; `key` remembers the key before `t` between calls (a playing clip stays between
  /// the same two keys for several frames), and any value of it gives the same answer.
  Vec4 sample(float t, std::uint32_t& key) const;
};

/// An animation event: calls operation `op` (with an optional argument) on the animated object.
struct ClipEvent {
  float time = 0.0f;
  std::string op;
  OpArg arg;
  int fileIndex = -1;  ///< its place in the file's "events" (for log lines); -1 when built in code
};

class AnimationClip {
 public:
  /// Reads a clip file. nullptr after one log line naming the file and the JSON path at fault.
  [[nodiscard]] static std::shared_ptr<AnimationClip> load(const std::string& fullPath);
  /// Reads a clip from JSON text (`source` names it in log lines).
  [[nodiscard]] static std::shared_ptr<AnimationClip> parse(const std::string& text,
                                                            const std::string& source);

  const std::string& source() const { return m_source; }
  float length() const { return m_length; }
  bool loop() const { return m_loop; }
  const std::vector<ClipTrack>& tracks() const { return m_tracks; }
  /// Sorted by time.
  const std::vector<ClipEvent>& events() const { return m_events; }
  /// Index of the root track (position on ""), or -1.
  int rootTrack() const { return m_rootTrack; }
  /// True when some event calls `op`.
  bool hasEvent(std::string_view op) const;

  // Built by the loader, or by code (tests, tools).
  AnimationClip() = default;
  void setLength(float seconds) { m_length = seconds; }
  void setLoop(bool loop) { m_loop = loop; }
  void addTrack(ClipTrack track);
  void addEvent(ClipEvent event);

 private:
  std::string m_source;
  float m_length = 1.0f;
  bool m_loop = false;
  std::vector<ClipTrack> m_tracks;
  std::vector<ClipEvent> m_events;
  int m_rootTrack = -1;
};

}  // namespace kb
