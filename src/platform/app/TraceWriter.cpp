/*
 * Collects what was published to the world's trace during a frame, adds an event for each unit
 * whose status differs from the frame before, and writes it all as one JSON line. The constructor
 * switches the trace on, endFrame does the work for each frame, and finish closes the file and
 * reports the first write error. Without a file, endFrame still compares units and computes
 * digests but writes nothing.
 */
#include "platform/app/TraceWriter.h"

#include <fmt/core.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kb {

namespace {

nlohmann::ordered_json toJson(const TraceValue& value) {
  nlohmann::ordered_json v;
  std::visit([&](auto&& x) { v = x; }, value);
  return v;
}

// Rounds to the nearest millimetre, so 1.25 becomes 1250 and -0.0004 becomes plain 0.
std::int64_t millimetres(float metres) {
  return static_cast<std::int64_t>(std::llround(double(metres) * 1000.0));
}

}  // namespace

TraceWriter::TraceWriter(World& world, std::FILE* file) : m_file(file) { world.trace().setEnabled(true); }

// Closes the file only when finish has not already done so, since finish sets the pointer to null.
TraceWriter::~TraceWriter() {
  if (m_file) std::fclose(m_file);
}

std::FILE* TraceWriter::open(const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) error = "cannot write trace file '" + path + "'";
  return f;
}

std::uint64_t TraceWriter::hash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  // The bytes must be unsigned: a negative char would be sign-extended and flip the upper bits of
  // the hash too.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Compares each unit with its entry in m_seen, publishes the differences, then replaces m_seen
// with this frame's statuses. A unit that reports nothing this frame drops out, so it is traced in
// full when it returns.
void TraceWriter::traceUnitChanges(World& world, bool digest, std::string& digestUnits) {
  Trace& trace = world.trace();
  nlohmann::ordered_json units = nlohmann::ordered_json::array();
  std::vector<Seen> now;
  TraceUnit u;
  world.forEachComponent<Behaviour>([&](Behaviour& c) {
    const auto* subject = dynamic_cast<const TraceSubject*>(&c);
    if (!subject) return;
    u = TraceUnit{};
    if (!subject->traceUnit(u)) return;
    const std::string label = trace.label(&c.object());
    const Seen* before = nullptr;
    for (const Seen& s : m_seen)
      if (s.unit.get() == &c) before = &s;
    std::vector<TraceField> changed;
    for (std::size_t i = 0; i < u.status.size(); ++i) {
      const auto& [name, value] = u.status[i];
      // Fields are matched by position, not name. A unit without an earlier entry has every field
      // reported.
      if (!before || i >= before->status.size() || before->status[i].second != value)
        changed.emplace_back(name, value);
    }
    if (!changed.empty()) {
      changed.insert(changed.begin(), TraceField("unit", label));
      trace.event("unit", std::move(changed));
    }
    if (digest) {
      nlohmann::ordered_json row;
      row["unit"] = label;
      row["pos"] = {millimetres(u.position.x), millimetres(u.position.y), millimetres(u.position.z)};
      row["facing"] = u.facing;
      for (const auto& [name, value] : u.status)
        if (std::string_view(name) == "state") row["state"] = value;
      row["hp"] = u.health;
      units.push_back(std::move(row));
    }
    // The status is moved away here, so this has to come after the comparison and the digest row.
    now.push_back({Ref<Component>(&c), std::move(u.status)});
  });
  m_seen = std::move(now);
  if (digest) digestUnits = units.dump();
}

void TraceWriter::endFrame(World& world) {
  const bool digest = world.clock().frameCount() % kDigestEvery == 0;
  std::string digestUnits;
  // Has to run before the entries are read, because it publishes the unit events that belong in
  // this frame's line.
  traceUnitChanges(world, digest, digestUnits);

  auto& entries = world.trace().frameEntries();
  if (digest) m_lastDigest = Digest{world.clock().frameCount(), hash(digestUnits)};
  if (!m_file) {
    // Entries are dropped even without a file, or they would pile up frame after frame.
    entries.clear();
    return;
  }
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (auto& e : entries) {
    if (e.isEvent) {
      nlohmann::ordered_json fields = nlohmann::ordered_json::object();
      for (auto& f : e.fields) fields[f.name] = toJson(f.value);
      events.push_back(nlohmann::ordered_json::array({e.key, std::move(fields)}));
    } else {
      events.push_back(nlohmann::ordered_json::array({e.key, toJson(e.value)}));
    }
  }
  entries.clear();
  nlohmann::ordered_json line;
  line["frame"] = world.clock().frameCount();
  line["time_ns"] = world.clock().gameTimeNs();
  line["scene"] = world.sceneName();
  line["events"] = std::move(events);
  m_line = line.dump();
  if (digest) {
    // The digest is spliced in as text so the hash covers exactly the bytes written.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(m_lastDigest.hash));
    // For example, {"frame":60,"events":[]} loses its last brace, and the appended text ends with
    // two: one for the digest, one for the line.
    m_line.pop_back();  // the closing brace
    m_line += ",\"digest\":{\"units\":" + digestUnits + ",\"hash\":\"" + hex + "\"}}";
  }
  m_line += '\n';
  if (m_file && std::fwrite(m_line.data(), 1, m_line.size(), m_file) != m_line.size() && m_writeError == 0)
    m_writeError = errno ? errno : EIO;
}

bool TraceWriter::finish(std::string& error) {
  if (!m_file) return true;
  if (std::fflush(m_file) != 0 && m_writeError == 0) m_writeError = errno ? errno : EIO;
  if (std::fclose(m_file) != 0 && m_writeError == 0) m_writeError = errno ? errno : EIO;
  // Cleared even after a failed close, so the destructor cannot close it twice and a second finish
  // returns true.
  m_file = nullptr;
  if (m_writeError == 0) return true;
  error = fmt::format("the trace could not be written whole ({})", std::strerror(m_writeError));
  return false;
}

}  // namespace kb
