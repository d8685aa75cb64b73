#pragma once
// A behaviour that records its hooks into a shared journal, for lifecycle tests.

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"

namespace kb::test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Behaviour {
  KB_COMPONENT(Recorder, Behaviour)
 public:
  std::string label = "r";
  int counter = 0;
  Ref<SceneObject> target;
  std::vector<int> numbers;

  void note(const std::string& what) { journal().push_back(label + ":" + what); }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onFirstFrame() override { note("first"); }
  void onFrame() override { note("frame"); }
  void onPhysicsStep() override { note("physics"); }
  void onLateFrame() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

  void Ping() {
    note("Ping");
    ++counter;
  }
  void Add(int n) {
    counter += n;
    note("Add" + std::to_string(n));
  }
  void Say(const std::string& s) { note("Say " + s); }
};

/// Only onFrame: lets tests check that hook-less behaviours are skipped.
class Quiet : public Behaviour {
  KB_COMPONENT(Quiet, Behaviour)
 public:
  int frames = 0;
  void Ping() { ++frames; }
};

}  // namespace kb::test
