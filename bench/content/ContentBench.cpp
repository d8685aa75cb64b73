// Content loading: a 500-object scene from its file to its first frame, and cloning a 30-object
// template. Each has a baseline measured in the same run (building the same objects by hand), so the
// ratio says what reading JSON and references costs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace {

// A component whose fields span the kinds a loader must fill: numbers, text, a vector, a list and
// a reference to another object. The JSON written by Folder names it by type string, while the
// hand-built baseline adds it directly, so both paths create the same component.
class BenchProbe : public kb::Behaviour {
  KB_COMPONENT(BenchProbe, kb::Behaviour)
 public:
  // Root probes in the Big scene override this with 5; probes whose JSON leaves hp out keep 20.
  int hp = 20;
  float speed = 1.0f;
  std::string label;
  kb::Vec3 offset{0.0f};
  std::vector<int> numbers;
  kb::Ref<kb::SceneObject> target;
};

// Owns the generated content on disk: the constructor writes the build list, one scene and one
// template, and the destructor deletes the whole tree.
struct Folder {
  Folder() {
    kb::setLogEcho(false);
    // The process id keeps two runs at the same time from writing to, or deleting, each other's
    // directory.
    root = std::filesystem::temp_directory_path() / ("kb-content-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it. The name listed here is the one BM_LoadScene500 passes to loadScene.
    std::ofstream(root / "build.json") << R"({"scenes": ["Big"]})";
    // 100 roots of 5 objects: a root, two children, two grandchildren; each child refers to a sibling.
    std::string objects;
    for (int i = 0; i < 100; ++i) {
      const std::string n = "Obj" + std::to_string(i);
      // A comma goes before every entry but the first, since JSON allows no trailing one.
      if (i) objects += ',';
      // For i = 7 the root is Obj7 at x = 7 with target "Obj7/A/A1", while A targets "Obj7/B" and
      // B targets "Obj7/A". Full paths from the root name keep references unique, as every root
      // has children called A and B.
      objects += std::string(R"({"name": ")") + n + R"(", "position": [)" + std::to_string(i) +
                 R"(, 0, 0], "components": [{"type": "BenchProbe", "fields": {"hp": 5, "label": ")" + n +
                 R"(", "numbers": [1, 2, 3], "target": ")" + n + R"(/A/A1"}}], "children": [
                   {"name": "A", "components": [{"type": "BenchProbe", "fields": {"target": ")" +
                 n + R"(/B"}}],
                    "children": [{"name": "A1", "components": [{"type": "BenchProbe"}]}]},
                   {"name": "B", "components": [{"type": "BenchProbe", "fields": {"target": ")" +
                 n + R"(/A"}}],
                    "children": [{"name": "B1", "components": [{"type": "BenchProbe"}]}]}]})";
    }
    std::ofstream(root / "scenes/Big.json") << R"({"objects": [)" << objects << "]}";
    // A 30-object template: a root with 29 descendants, each referring to its parent.
    std::string kids;
    // The children P0 to P28 all sit directly under the root, so its target "P3" exists.
    for (int i = 0; i < 29; ++i) {
      if (i) kids += ',';
      kids += std::string(R"({"name": "P)") + std::to_string(i) +
              R"(", "components": [{"type": "BenchProbe", "fields": {"target": ".", "numbers": [1, 2]}}]})";
    }
    std::ofstream(root / "templates/Thirty.json")
        << R"({"components": [{"type": "BenchProbe", "fields": {"target": "P3"}}], "children": [)" << kids
        << "]}";
  }
  ~Folder() { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

// Built on the first call and shared by the benchmarks that read files; the static's destructor
// removes the directory at normal exit.
Folder& folder() {
  static Folder f;
  return f;
}

void BM_LoadScene500(benchmark::State& state) {
  for (auto _ : state) {
    // A new world each iteration keeps loads from piling up. Its construction and destruction are
    // timed, here and in the baseline alike.
    kb::World world;
    kb::Content::of(world).setRoot(folder().root);
    if (!kb::loadScene(world, "Big")) state.SkipWithError("scene did not load");
    world.step(1);  // the switch and every object's creation hooks
    benchmark::DoNotOptimize(world.objectCount());
  }
}
BENCHMARK(BM_LoadScene500)->Unit(benchmark::kMillisecond);

// Baseline: the same 500 objects and components made in code.
void BM_Build500ByHand(benchmark::State& state) {
  for (auto _ : state) {
    kb::World world;
    // 100 roots, each with two children that have one child each: 100 * (1 + 2 + 2) = 500 objects.
    for (int i = 0; i < 100; ++i) {
      auto& root = world.createObject("Obj" + std::to_string(i));
      auto* p = root.addComponent<BenchProbe>();
      p->numbers = {1, 2, 3};
      for (const char* c : {"A", "B"}) {
        auto& child = world.createObject(c, &root.transform());
        child.addComponent<BenchProbe>();
        world.createObject(std::string(c) + "1", &child.transform()).addComponent<BenchProbe>();
      }
      // Comes after the inner loop because the path A/A1 can be found only once both objects
      // exist.
      p->target = kb::Ref<kb::SceneObject>(root.findChild("A/A1"));
    }
    world.step(1);
    benchmark::DoNotOptimize(world.objectCount());
  }
}
BENCHMARK(BM_Build500ByHand)->Unit(benchmark::kMillisecond);

void BM_CloneTemplate30(benchmark::State& state) {
  kb::World world;
  kb::Content::of(world).setRoot(folder().root);
  // Loaded once before timing, so the loop measures cloning and destruction without file access.
  kb::SceneObject* proto = kb::Content::of(world).loadTemplate("Thirty");
  if (!proto) {
    state.SkipWithError("template did not load");
    return;
  }
  for (auto _ : state) {
    kb::SceneObject* copy = world.clone(*proto);
    benchmark::DoNotOptimize(copy);
    // Destroying each copy at once keeps the world the same size however many iterations run.
    world.destroyNow(*copy);
  }
  world.step(1);
}
BENCHMARK(BM_CloneTemplate30)->Unit(benchmark::kMicrosecond);

// For scale: reading the template file itself (uncached) each time.
void BM_LoadTemplate30FromFile(benchmark::State& state) {
  kb::World world;
  kb::Content& content = kb::Content::of(world);
  content.setRoot(folder().root);
  for (auto _ : state) {
    // Must precede the load, or later iterations could be served from the cache instead of the
    // file.
    content.clearCache();
    kb::SceneObject* proto = content.loadTemplate("Thirty");
    benchmark::DoNotOptimize(proto);
    if (proto) world.destroyNow(*proto);
  }
  world.step(1);
}
BENCHMARK(BM_LoadTemplate30FromFile)->Unit(benchmark::kMicrosecond);

}  // namespace

// This string is the "type" value in the generated JSON, so the two must change together.
KB_DEFINE_COMPONENT(BenchProbe, "BenchProbe")
void BenchProbe::describe(kb::TypeBuilder<BenchProbe>& t) {
  // These names are the keys under "fields" in the generated JSON; renaming one means editing the
  // literals in Folder too.
  t.field("hp", &BenchProbe::hp)
      .field("speed", &BenchProbe::speed)
      .field("label", &BenchProbe::label)
      .field("offset", &BenchProbe::offset)
      .field("numbers", &BenchProbe::numbers)
      .field("target", &BenchProbe::target);
}
