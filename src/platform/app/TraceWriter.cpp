#include "platform/app/TraceWriter.h"

#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace kb {

TraceWriter::TraceWriter(World& world, std::FILE* file) : m_file(file) { world.trace().setEnabled(true); }

TraceWriter::~TraceWriter() {
  if (m_file) std::fclose(m_file);
}

std::FILE* TraceWriter::open(const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) error = "cannot write trace file '" + path + "'";
  return f;
}

void TraceWriter::endFrame(World& world) {
  auto& entries = world.trace().frameEntries();
  nlohmann::json events = nlohmann::json::array();
  for (auto& e : entries) {
    nlohmann::json v;
    std::visit([&](auto&& x) { v = x; }, e.value);
    events.push_back(nlohmann::json::array({e.key, std::move(v)}));
  }
  entries.clear();
  nlohmann::ordered_json line;
  line["frame"] = world.clock().frameCount();
  line["time_ns"] = world.clock().gameTimeNs();
  line["scene"] = world.sceneName();
  line["events"] = std::move(events);
  m_line = line.dump();
  m_line += '\n';
  if (m_file) std::fwrite(m_line.data(), 1, m_line.size(), m_file);
}

}  // namespace kb
