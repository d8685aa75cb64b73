#pragma once
// Values and events that behaviours publish for the run's trace (JSON lines, one per frame, written by
// the app's TraceWriter). Every name is listed in docs/TRACE.md.
//
// Two forms, both in publication order in the frame's "events" array:
//   publish("enemyDeath", "Thug")                       -> ["enemyDeath","Thug"]
//   event("move", {{"unit", "Hero#1"}, {"combo", 2}})   -> ["move",{"unit":"Hero#1","combo":2}]
// Units (behaviours that are TraceSubjects) are also read by the writer: their changes of state become
// "unit" events, and every 60 frames a digest of all of them is written with a hash.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace kb {

class SceneObject;

using TraceValue = std::variant<bool, std::int64_t, double, std::string>;

/// One named field of an event.
struct TraceField {
  TraceField(std::string_view n, bool v) : name(n), value(v) {}
  TraceField(std::string_view n, int v) : name(n), value(std::int64_t(v)) {}
  TraceField(std::string_view n, std::int64_t v) : name(n), value(v) {}
  TraceField(std::string_view n, float v) : name(n), value(double(v)) {}
  TraceField(std::string_view n, double v) : name(n), value(v) {}
  TraceField(std::string_view n, const char* v) : name(n), value(std::string(v)) {}
  TraceField(std::string_view n, std::string v) : name(n), value(std::move(v)) {}
  TraceField(std::string_view n, std::string_view v) : name(n), value(std::string(v)) {}
  std::string name;
  TraceValue value;
};

struct TraceEntry {
  std::string key;
  TraceValue value;
  /// Set for the event form: written as a JSON object (in this order) instead of `value`.
  std::vector<TraceField> fields;
  bool isEvent = false;
};

/// What a unit shows the trace: its label comes from `Trace::label`, the rest from the unit.
struct TraceUnit {
  Vec3 position{0.0f};
  int facing = 0;
  int health = 0;
  /// Named statuses ("state", "tactic", ...): a change of any becomes a "unit" event.
  std::vector<std::pair<const char*, std::string>> status;
};

/// Implemented by the behaviours that are units of the fight (the fighter, the enemies).
class TraceSubject {
 public:
  virtual ~TraceSubject() = default;
  /// Fills `out`; false when the unit has nothing to show now.
  virtual bool traceUnit(TraceUnit& out) const = 0;
};

class Trace {
 public:
  /// Adds a value to this frame's line. Cheap no-op when no trace is being written.
  void publish(std::string key, TraceValue value) {
    if (m_enabled) m_frame.push_back({std::move(key), std::move(value), {}, false});
  }
  void publish(std::string key, bool value) { publish(std::move(key), TraceValue(value)); }
  void publish(std::string key, int value) { publish(std::move(key), TraceValue(std::int64_t(value))); }
  void publish(std::string key, float value) { publish(std::move(key), TraceValue(double(value))); }
  void publish(std::string key, const char* value) {
    publish(std::move(key), TraceValue(std::string(value)));
  }
  /// Adds an event with named fields to this frame's line. No-op when no trace is being written
  /// (callers that build costly fields test `enabled()` first).
  void event(std::string name, std::initializer_list<TraceField> fields) {
    if (m_enabled)
      m_frame.push_back({std::move(name), TraceValue(false), std::vector<TraceField>(fields), true});
  }
  void event(std::string name, std::vector<TraceField> fields) {
    if (m_enabled) m_frame.push_back({std::move(name), TraceValue(false), std::move(fields), true});
  }
  bool enabled() const { return m_enabled; }
  void setEnabled(bool on) { m_enabled = on; }
  /// The entries of the frame so far; the writer clears them after each frame.
  std::vector<TraceEntry>& frameEntries() { return m_frame; }

  /// The unit's name in this trace: its object's name and "#" and the order in which objects of that
  /// name were first labelled ("Thug#1", "Thug#2"); stable for the object's life. "" for nullptr.
  std::string label(const SceneObject* object);

 private:
  bool m_enabled = false;
  std::vector<TraceEntry> m_frame;
  struct Label {
    Ref<SceneObject> object;
    std::string name;
  };
  std::vector<Label> m_labels;
  std::vector<std::pair<std::string, int>> m_nameCounts;
};

}  // namespace kb
