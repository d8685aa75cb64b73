#pragma once
// Writes the run's trace: one JSON line per frame with the frame number, game time in nanoseconds,
// the scene, and every value behaviours published that frame, in publication order:
//   {"frame":12,"time_ns":200000000,"scene":"Smoke","events":[["Spinner.angle",30.0],["hit","Hero"]]}
// Integer time keeps two runs with the same seed byte-identical.

#include <cstdio>
#include <string>

#include "platform/core/WorldSystem.h"

namespace kb {

class TraceWriter final : public WorldSystem {
 public:
  TraceWriter(World& world, std::FILE* file);
  ~TraceWriter() override;
  /// Opens `path` for writing; nullptr (with `error` set) when it cannot.
  static std::FILE* open(const std::string& path, std::string& error);
  void endFrame(World& world) override;
  int order() const override { return 1000; }

 private:
  std::FILE* m_file;
  std::string m_line;
};

}  // namespace kb
