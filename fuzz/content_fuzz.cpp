// Fuzzes the template and scene loader. The first byte picks what the rest is read as (a template or
// a scene); the text may nest the seed template "Base" and refer to it. Beyond not crashing: a clone of
// whatever loads refers into itself, never into the template it was copied from, and a loaded scene
// runs a few frames.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unordered_set>

#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace {

// Element type of FuzzProbe::table. Its own curve makes the loader read a list inside a record
// inside a list.
struct FuzzStats {
  KB_RECORD(FuzzStats)
  int hp = 1;
  std::vector<float> curve;
};

// The component that fuzzed text attaches by the name "Probe". Its fields cover the value shapes
// the loader has to convert: plain numbers, vectors, an asset path, lists, records and references
// to objects and components.
class FuzzProbe : public kb::Behaviour {
  KB_COMPONENT(FuzzProbe, kb::Behaviour)
 public:
  int count = 0;
  float ratio = 0;
  bool flag = false;
  std::string label;
  kb::Vec3 offset{0.0f};
  kb::Quat turn{1, 0, 0, 0};
  kb::Color tint;
  kb::AssetPath sound;
  std::vector<int> numbers;
  std::vector<FuzzStats> table;
  kb::Ref<kb::SceneObject> target;
  kb::Ref<FuzzProbe> partner;
  std::vector<kb::Ref<kb::SceneObject>> list;
  // Hooks that touch what the fields point at, the way game code does.
  void onCreate() override {
    // The text may leave either reference out, so both are tested for null before use.
    if (auto* p = partner.get()) p->count += 1;
    // Writes back the value just read, which exercises a call through the reference without
    // changing the scene.
    if (auto* t = target.get()) t->setActive(t->activeSelf());
  }
  void onFirstFrame() override {
    // The input sets flag, so it decides whether an object gets destroyed while the world is
    // stepping.
    if (flag)
      if (auto* t = target.get()) world().destroy(*t);
  }
};

// Aborting is what makes libFuzzer count a broken expectation as a crash and keep the input.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "content_fuzz: %s\n", what);
  std::abort();
}

// Gathers the object and all its descendants, so a reference to any depth of the tree can be
// recognised by address.
void collect(kb::SceneObject& o, std::unordered_set<const kb::SceneObject*>& out) {
  out.insert(&o);
  for (kb::Transform* c : o.transform().children()) collect(c->object(), out);
}

// Set once at start-up, then read by each run and by the exit handler.
std::filesystem::path g_root;

}  // namespace

KB_DEFINE_RECORD(FuzzStats, "FuzzStats")
void FuzzStats::describe(kb::TypeBuilder<FuzzStats>& t) {
  t.field("hp", &FuzzStats::hp).field("curve", &FuzzStats::curve);
}

// JSON refers to this type as "Probe", not by its class name; the seed templates below rely on
// that.
KB_DEFINE_COMPONENT(FuzzProbe, "Probe")
void FuzzProbe::describe(kb::TypeBuilder<FuzzProbe>& t) {
  t.field("count", &FuzzProbe::count)
      .field("ratio", &FuzzProbe::ratio)
      .field("flag", &FuzzProbe::flag)
      .field("label", &FuzzProbe::label)
      .field("offset", &FuzzProbe::offset)
      .field("turn", &FuzzProbe::turn)
      .field("tint", &FuzzProbe::tint)
      .field("sound", &FuzzProbe::sound)
      .field("numbers", &FuzzProbe::numbers)
      .field("table", &FuzzProbe::table)
      .field("target", &FuzzProbe::target)
      .field("partner", &FuzzProbe::partner)
      .field("list", &FuzzProbe::list);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::setLogEcho(false);
  // The process id keeps fuzzers running in parallel out of each other's directories.
  g_root = std::filesystem::temp_directory_path() / ("kb-content-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(g_root / "templates");
  std::filesystem::create_directories(g_root / "sounds");
  std::ofstream(g_root / "sounds/Punch.ogg") << "x";
  // The seed holds references that resolve inside its own tree: target names a grandchild object,
  // partner the probe on the child Arm. A clone has to redirect both.
  std::ofstream(g_root / "templates/Base.json")
      << R"({"components": [{"type": "Probe", "fields": {"target": "Arm/Hand", "partner": "Arm"}}],
            "children": [{"name": "Arm", "components": [{"type": "Probe"}], "children": [{"name": "Hand"}]}]})";
  // A template whose list refers to itself, so that inputs can reach a cyclic load.
  std::ofstream(g_root / "templates/Self.json")
      << R"({"components": [{"type": "Probe", "fields": {"list": [{"template": "Self"}]}}]})";
  std::ofstream(g_root / "build.json") << R"({"scenes": ["Start"]})";
  // The error_code overload keeps a failed removal from throwing during exit.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  });
  return 0;
}

// Each input gets a new World, so no objects carry over from one run to the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Only the lowest bit counts: '0' (0x30) selects a template, '1' (0x31) a scene.
  const bool asScene = data[0] & 1;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  kb::World world;
  kb::Content& content = kb::Content::of(world);
  // Must precede loading, because the text may name templates that are looked up under this root.
  content.setRoot(g_root);
  if (asScene) {
    if (kb::SceneLoader::of(world).loadFromText("fuzz.json", text, "Fuzz", 0)) world.step(3);
    return 0;
  }
  kb::SceneObject* proto = content.loadTemplateFromText("fuzz.json", text);
  if (!proto) return 0;
  if (!proto->isPrototype()) fail("a template's root is not a prototype");
  std::unordered_set<const kb::SceneObject*> protoTree;
  collect(*proto, protoTree);
  kb::SceneObject* copy = world.clone(*proto);
  if (!copy) fail("a loaded template cannot be cloned");
  std::unordered_set<const kb::SceneObject*> copyTree;
  collect(*copy, copyTree);
  for (const kb::SceneObject* o : copyTree)
    for (auto* p : o->getComponents<FuzzProbe>()) {
      // An unset target is harmless here: collect never inserts null, so the count is 0.
      if (protoTree.count(p->target.get())) fail("a clone refers into its template");
      // partner points at a component while the set holds objects, so its owner is looked up
      // instead.
      if (p->partner && protoTree.count(&p->partner->object()))
        fail("a clone's component refers into its template");
    }
  // Stepping comes after the checks because the probes' hooks may destroy objects, and the sets
  // hold raw pointers.
  world.step(2);
  return 0;
}
