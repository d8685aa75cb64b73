#pragma once
// Writes the run's trace: one JSON line per frame with the frame number, game time in nanoseconds,
// the scene, and every value and event published that frame, in publication order, then the "unit"
// events of the units whose statuses changed this frame (docs/TRACE.md lists every name):
//   {"frame":12,"time_ns":200000000,"scene":"Arena","events":[["enemyDeath","Thug"],
//    ["unit",{"unit":"Thug#2","state":"HIT"}]]}
// Every 60th frame the line also carries a digest of all units (position in millimetres, facing,
// state, health) and its hash:
//   "digest":{"units":[{"unit":"Hero#1","pos":[0,0,0],"facing":-1,"state":"IDLE","hp":100}],
//             "hash":"9f3c0d2e5a7b1c44"}
// Integer time and millimetres keep two runs with the same seed byte-identical.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"

namespace kb {

class Component;

class TraceWriter final : public WorldSystem {
 public:
  /// Frames between two digests.
  static constexpr int kDigestEvery = 60;

  TraceWriter(World& world, std::FILE* file);
  ~TraceWriter() override;
  /// Opens `path` for writing; nullptr (with `error` set) when it cannot.
  static std::FILE* open(const std::string& path, std::string& error);
  void endFrame(World& world) override;
  /// Writes out what is buffered and closes the file. False, with the reason in `error`, when a
  /// write failed at any frame (a full disk): the trace on disk is then incomplete.
  bool finish(std::string& error);
  int order() const override { return 1000; }

  /// FNV-1a (64 bits) of `text`: the digest's hash.
  static std::uint64_t hash(std::string_view text);

  /// The latest digest written: its frame (0 before the first) and hash. Replays record and check it.
  struct Digest {
    std::int64_t frame = 0;
    std::uint64_t hash = 0;
  };
  const Digest& lastDigest() const { return m_lastDigest; }

 private:
  struct Seen {
    Ref<Component> unit;
    std::vector<std::pair<const char*, std::string>> status;
  };
  void traceUnitChanges(World& world, bool digest, std::string& digestUnits);

  std::FILE* m_file;     // null: only the digests are kept (a replay being recorded or checked)
  int m_writeError = 0;  // errno of the first failed write
  std::string m_line;
  Digest m_lastDigest;
  std::vector<Seen> m_seen;
};

}  // namespace kb
