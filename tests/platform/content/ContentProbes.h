#pragma once
// Component types for content tests: one field of every kind the loader reads, and a behaviour that
// records its hooks.

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

namespace kb::test {

enum class ProbeMode { Calm, Angry };

struct ProbeStats {
  KB_RECORD(ProbeStats)
  int hp = 20;
  float speed = 1.5f;
  std::vector<std::string> names;
};

class Probe : public Behaviour {
  KB_COMPONENT(Probe, Behaviour)
 public:
  int count = 0;
  float ratio = 0.0f;
  bool flag = false;
  std::string label;
  Vec3 offset{0.0f};
  Quat turn{1, 0, 0, 0};
  Color tint{1, 1, 1, 1};
  ProbeMode mode = ProbeMode::Calm;
  AssetPath sound;
  std::vector<int> numbers;
  ProbeStats stats;
  std::vector<ProbeStats> table;
  Ref<SceneObject> target;
  Ref<Probe> partner;
  Ref<SceneObject> prefab;
};

/// Journal of hooks, shared by every Watcher.
inline std::vector<std::string>& hookJournal() {
  static std::vector<std::string> j;
  return j;
}

class Watcher : public Behaviour {
  KB_COMPONENT(Watcher, Behaviour)
 public:
  std::string label = "w";
  Ref<SceneObject> seen;
  /// Set on creation: whether `seen` was already filled in (fields are read before hooks).
  bool seenAtCreate = false;
  int ticks = 0;

  void onCreate() override;
  void onEnable() override { note("enable"); }
  void onFirstFrame() override;
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void note(const std::string& what) { hookJournal().push_back(label + ":" + what); }

 private:
  Routine Tick();
};

}  // namespace kb::test
