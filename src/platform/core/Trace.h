#pragma once
// Values that behaviours publish for the run's trace (JSON lines, one per frame, written by the app).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kb {

using TraceValue = std::variant<bool, std::int64_t, double, std::string>;

struct TraceEntry {
  std::string key;
  TraceValue value;
};

class Trace {
 public:
  /// Adds a value to this frame's line. Cheap no-op when no trace is being written.
  void publish(std::string key, TraceValue value) {
    if (m_enabled) m_frame.push_back({std::move(key), std::move(value)});
  }
  void publish(std::string key, bool value) { publish(std::move(key), TraceValue(value)); }
  void publish(std::string key, int value) { publish(std::move(key), TraceValue(std::int64_t(value))); }
  void publish(std::string key, float value) { publish(std::move(key), TraceValue(double(value))); }
  void publish(std::string key, const char* value) { publish(std::move(key), TraceValue(std::string(value))); }
  bool enabled() const { return m_enabled; }
  void setEnabled(bool on) { m_enabled = on; }
  /// The entries of the frame so far; the writer clears them after each frame.
  std::vector<TraceEntry>& frameEntries() { return m_frame; }

 private:
  bool m_enabled = false;
  std::vector<TraceEntry> m_frame;
};

}  // namespace kb
