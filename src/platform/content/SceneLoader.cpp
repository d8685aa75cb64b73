/*
 * Turns a scene's JSON into live objects in bounded steps, then swaps them in for the current
 * scene. parse() checks the document and makes an inactive holder; advance() looks up templates,
 * builds the entries and reads their fields until the stage is Waiting; activate() moves the
 * finished roots out of the holder when the world runs the scene change. Immediate loads run
 * advance() to its end in one call, while background loads get a share of it from endFrame(). The
 * loader, the requester's handle and the pending change share one StagedScene and go by its stage.
 */
#include "platform/content/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/app/SceneCatalog.h"
#include "platform/content/Content.h"
#include "platform/content/ContentReader.h"
#include "platform/content/ObjectTreeBuilder.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kb {

/// A scene being built under an inactive holder, then switched in.
struct StagedScene {
  // Waiting means fully built but still under the inactive holder. Templates is passed over when
  // the file names none.
  enum class Stage { Parse, Templates, Objects, Fields, Waiting, Active, Failed };

  StagedScene(World& w, std::string sceneName, int index)
      : world(w), name(std::move(sceneName)), buildIndex(index), file("scenes/" + name + ".json") {}
  ~StagedScene() {
    // Replaced by another load before it became active: its objects never ran a hook.
    if (SceneObject* h = holder.get()) world.destroyNow(*h);
  }
  StagedScene(const StagedScene&) = delete;
  StagedScene& operator=(const StagedScene&) = delete;

  World& world;
  std::string name;
  int buildIndex;
  std::string file;
  Stage stage = Stage::Parse;
  // Must stay unmoved and unedited while builder lives: build() is handed references into it, and
  // the builder keeps raw Json pointers for pass 2.
  Json doc;
  std::unique_ptr<ObjectTreeBuilder> builder;
  Ref<SceneObject> holder;
  std::vector<Ref<SceneObject>> roots;
  std::vector<std::string> templates;
  std::size_t nextTemplate = 0;
  std::size_t nextObject = 0;
  std::size_t unitsDone = 0;
  std::size_t unitsTotal = 1;
  float progress = 0.0f;

  const Json* objects() const {
    auto it = doc.find("objects");
    return it == doc.end() ? nullptr : &*it;
  }

  /// Replaced by another scene change before it became active.
  void abandon() {
    // After activate() the stage is Active or Failed, so a late call from the guard changes
    // nothing.
    if (stage == Stage::Waiting) fail();
  }

  void fail() {
    stage = Stage::Failed;
    if (SceneObject* h = holder.get()) world.destroyNow(*h);
    builder.reset();
  }

  /// Reads the file (or takes `text`), checks its shape and makes the holder. False: refused, logged.
  bool parse(const std::string* text, const std::string& sourceName) {
    Content& content = Content::of(world);
    std::optional<Json> parsed =
        text ? parseContentJson(*text, sourceName) : readContentJson(content.root(), file);
    if (!parsed) return false;
    doc = std::move(*parsed);
    if (text) file = sourceName;
    if (!doc.is_object()) {
      contentError(
          file, "",
          std::string("a scene is {\"objects\": [...]}, found ") + jsonTypeName(doc) + "; scene refused");
      return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects") contentError(file, "/" + it.key(), "unknown key of a scene; ignored");
    // A missing "objects" is accepted and gives an empty scene; only a value of the wrong type is
    // refused. Every refusal comes before the holder exists, so there is nothing in the world to
    // take back.
    const Json* list = objects();
    if (list && !list->is_array()) {
      contentError(file, "/objects",
                   std::string("expected an array of object entries, found ") + jsonTypeName(*list) +
                       "; scene refused");
      return false;
    }
    SceneObject& h = world.createObject("<loading " + name + ">");
    // Has to come before the first object is put under the holder, or hooks would run during the
    // build.
    h.setActive(false);
    // A background load spans frames; another scene change in that time would otherwise destroy
    // the holder along with the old scene's roots.
    world.keepAcrossLoads(h);
    holder = Ref<SceneObject>(h);
    Ref<SceneObject> holderRef = holder;
    builder = std::make_unique<ObjectTreeBuilder>(
        content, file, ObjectTreeBuilder::Mode::Staged,
        [holderRef](std::string_view path, std::string& whyNot) -> SceneObject* {
          SceneObject* hh = holderRef.get();
          if (!hh) return nullptr;
          if (path.empty() || path == ".") {
            whyNot = "a scene has no single root: name the object by its path";
            return nullptr;
          }
          // Searching from the holder limits a reference to the objects of this file, although the
          // current scene is still live beside it.
          SceneObject* o = hh->findChild(path);
          if (!o) whyNot = "no object at '" + std::string(path) + "' in this scene";
          return o;
        });
    std::set<std::string> seen;
    collectTemplates(doc, seen, 0);
    const std::size_t n = list ? list->size() : 0;
    roots.reserve(n);
    // One unit for the parse, one per template and two per entry (build, then fields): 3 templates
    // and 10 entries make 1 + 3 + 20 = 24.
    unitsTotal = 1 + templates.size() + 2 * n;
    unitsDone = 1;
    stage = templates.empty() ? Stage::Objects : Stage::Templates;
    return true;
  }

  void collectTemplates(const Json& v, std::set<std::string>& seen, int depth) {
    // Arrays and objects each add one to the depth. A name below the limit is only left out of the
    // early lookup; pass 1 still meets it.
    if (depth > 2 * kMaxTreeDepth) return;
    if (v.is_object()) {
      // Looks at every object in the document, whatever its role, so a listed name need not be a
      // real template. `seen` keeps each name to one lookup, in order of first appearance.
      if (auto t = v.find("template");
          t != v.end() && t->is_string() && seen.insert(t->get<std::string>()).second)
        templates.push_back(t->get<std::string>());
      for (const auto& e : v) collectTemplates(e, seen, depth + 1);
    } else if (v.is_array()) {
      for (const auto& e : v) collectTemplates(e, seen, depth + 1);
    }
  }

  /// Does up to `budget` units of work. Returns true when the scene is built.
  bool advance(std::size_t budget) {
    while (budget > 0 && stage != Stage::Waiting && stage != Stage::Failed && stage != Stage::Active) {
      if (!holder) {  // someone destroyed the holder
        logError("SCENES: the objects of scene '{}' were destroyed while it loaded; load abandoned", name);
        fail();
        return false;
      }
      switch (stage) {
        case Stage::Templates: {
          // Missing templates are reported where they are used, in pass 1.
          std::string whyNot;
          // The result and whyNot are both dropped: a template that is not found does not stop the
          // load, and the index moves on either way.
          Content::of(world).findTemplate(templates[nextTemplate++], Content::TemplateUse::Instance, whyNot);
          if (nextTemplate >= templates.size()) stage = Stage::Objects;
          break;
        }
        case Stage::Objects: {
          const Json* list = objects();
          if (!list || nextObject >= list->size()) {
            stage = Stage::Fields;
            break;
          }
          ContentReadContext& ctx = builder->context();
          // build() needs the context's path to point at the entry, so problems in the fifth one
          // are logged under /objects/4. Both guards must live until build() returns.
          PathGuard g(ctx, "objects");
          PathGuard gi(ctx, nextObject);
          if (SceneObject* o = builder->build((*list)[nextObject], &holder->transform(), ""))
            roots.emplace_back(*o);
          ++nextObject;
          break;
        }
        case Stage::Fields: {
          // One unit per root's worth of field reads.
          const std::size_t entries = std::max<std::size_t>(1, objects() ? objects()->size() : 0);
          // Rounded up, and worked out again from what is still pending, so the share shrinks: 25
          // reads over 10 entries go 3, 3, 2 and so on, taking 16 steps rather than 10.
          const std::size_t per =
              std::max<std::size_t>(1, (builder->pendingFieldReads() + entries - 1) / entries);
          if (builder->readFields(per) == 0) {
            stage = Stage::Waiting;
            unitsDone = unitsTotal;
          }
          break;
        }
        default:
          break;
      }
      --budget;
      // Capped because the stages can take more steps than unitsTotal allows for: the field reads
      // as above, and the extra step that finds the end of the object list.
      unitsDone = std::min(unitsDone + 1, unitsTotal);
      progress = std::max(progress, 0.9f * static_cast<float>(unitsDone) / static_cast<float>(unitsTotal));
    }
    if (stage == Stage::Waiting) progress = 0.9f;
    return stage == Stage::Waiting;
  }

  /// In the scene change: the staged roots become root objects of the new scene, in file order.
  void activate() {
    SceneObject* h = holder.get();
    if (!h) {
      logError("SCENES: the objects of scene '{}' were destroyed before it became active", name);
      stage = Stage::Failed;
      return;
    }
    // Set before any root is moved, because the moves run hooks, and a hook that asks the load's
    // handle should find it done with progress 1.
    stage = Stage::Active;
    progress = 1.0f;
    builder.reset();
    // Hooks of an earlier root may destroy or reparent a later one, so each is moved only if it
    // still exists and still sits under the holder.
    for (auto& r : roots)
      if (SceneObject* o = r.get(); o && o->transform().parent() == &h->transform())
        o->transform().setParent(nullptr, false);
    roots.clear();
    holder.reset();
    if (!h->isDestroyed()) world.destroyNow(*h);
  }
};

// [SECTION] SceneLoad

float SceneLoad::progress() const { return m_state ? m_state->progress : 0.0f; }
bool SceneLoad::isDone() const {
  return !m_state || m_state->stage == StagedScene::Stage::Active ||
         m_state->stage == StagedScene::Stage::Failed;
}
bool SceneLoad::failed() const { return !m_state || m_state->stage == StagedScene::Stage::Failed; }
const std::string& SceneLoad::sceneName() const {
  static const std::string none;
  return m_state ? m_state->name : none;
}

// [SECTION] SceneLoader

SceneLoader::SceneLoader(World& world) : m_world(world) {}
SceneLoader::~SceneLoader() = default;

SceneLoader& SceneLoader::of(World& world) { return world.requireSystem<SceneLoader>(); }

const std::vector<std::string>& SceneLoader::buildList() {
  Content& content = Content::of(m_world);
  // The cache belongs to one content root; a changed root makes the list be read again, which
  // replaces the contents behind references returned earlier.
  if (m_buildListRead && m_buildListRoot == content.root()) return m_buildList;
  // Set before reading, so a missing or bad build.json is logged once and not tried again on each
  // call.
  m_buildListRead = true;
  m_buildListRoot = content.root();
  m_buildList.clear();
  std::optional<Json> doc = readContentJson(content.root(), "build.json");
  if (!doc) return m_buildList;
  auto scenes = doc->is_object() ? doc->find("scenes") : doc->end();
  if (!doc->is_object() || scenes == doc->end() || !scenes->is_array()) {
    contentError("build.json", "", "expected {\"scenes\": [names...]}; no scenes can load by build index");
    return m_buildList;
  }
  for (std::size_t i = 0; i < scenes->size(); ++i) {
    const Json& s = (*scenes)[i];
    if (!s.is_string() || !isSafeContentPath(s.get<std::string>())) {
      contentError("build.json", "/scenes/" + std::to_string(i),
                   "expected a scene name; the build list stops here");
      // Skipping the entry instead would shift the index of every later scene: in ["A", "B", 7,
      // "C"], C would become 2 rather than 3. Stopping leaves A and B with their right indices.
      break;
    }
    m_buildList.push_back(s.get<std::string>());
  }
  return m_buildList;
}

int SceneLoader::buildIndexOf(std::string_view sceneName) {
  const auto& list = buildList();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == sceneName) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<StagedScene> SceneLoader::start(std::string name, int buildIndex) {
  // Checked before the file path is built, so only names that passed isSafeContentPath in
  // buildList() are read from disk here.
  if (buildIndex < 0) {
    logError("SCENES: scene '{}' is not in build.json; not loaded", name);
    return nullptr;
  }
  auto staged = std::make_shared<StagedScene>(m_world, std::move(name), buildIndex);
  if (!staged->parse(nullptr, "")) return nullptr;
  return staged;
}

namespace {
/// Held by the pending scene change: when the world drops the change unrun (another load replaced
/// it), the staged objects go with it and the load reads as failed.
struct SwitchGuard {
  explicit SwitchGuard(std::shared_ptr<StagedScene> s) : scene(std::move(s)) {}
  ~SwitchGuard() { scene->abandon(); }
  SwitchGuard(const SwitchGuard&) = delete;
  SwitchGuard& operator=(const SwitchGuard&) = delete;
  std::shared_ptr<StagedScene> scene;
};
}  // namespace

bool SceneLoader::requestSwitch(const std::shared_ptr<StagedScene>& scene) {
  // Shared because the callback may be copied, and the guard's destructor must run once, when the
  // last copy goes. A guard held by value would abandon the scene as soon as one copy died.
  auto guard = std::make_shared<SwitchGuard>(scene);
  m_world.requestSceneChange(scene->name, scene->buildIndex, [guard](World&) { guard->scene->activate(); });
  return true;
}

bool SceneLoader::load(std::string_view name) {
  auto staged = start(std::string(name), buildIndexOf(name));
  if (!staged) return false;
  staged->advance(static_cast<std::size_t>(-1));
  return requestSwitch(staged);
}

bool SceneLoader::load(int buildIndex) {
  const auto& list = buildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
    logError("SCENES: build index {} is outside build.json ({} scenes); not loaded", buildIndex, list.size());
    return false;
  }
  return load(list[static_cast<std::size_t>(buildIndex)]);
}

bool SceneLoader::loadFromText(std::string_view sourceName, std::string_view jsonText, std::string name,
                               int buildIndex) {
  auto staged = std::make_shared<StagedScene>(m_world, std::move(name), buildIndex);
  // parse() tells text from file by whether the pointer is null, so empty text is still parsed as
  // text and reported under sourceName.
  const std::string text(jsonText);
  if (!staged->parse(&text, std::string(sourceName))) return false;
  staged->advance(static_cast<std::size_t>(-1));
  return requestSwitch(staged);
}

SceneLoad SceneLoader::loadInBackground(std::string_view name) {
  auto staged = start(std::string(name), buildIndexOf(name));
  if (!staged) {
    // A fresh state already marked Failed lets the handle report the requested name; an empty
    // handle would read as failed but have no name.
    auto failed = std::make_shared<StagedScene>(m_world, std::string(name), -1);
    failed->stage = StagedScene::Stage::Failed;
    return SceneLoad(failed);
  }
  // The file has already been read and parsed by now; only templates, objects and fields are
  // spread over the coming frames.
  m_background.push_back(staged);
  return SceneLoad(staged);
}

SceneLoad SceneLoader::loadInBackground(int buildIndex) {
  const auto& list = buildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
    logError("SCENES: build index {} is outside build.json ({} scenes); not loaded", buildIndex, list.size());
    auto failed = std::make_shared<StagedScene>(m_world, std::string(), buildIndex);
    failed->stage = StagedScene::Stage::Failed;
    return SceneLoad(failed);
  }
  return loadInBackground(list[static_cast<std::size_t>(buildIndex)]);
}

void SceneLoader::endFrame(World&) {
  // A fixed share of the work per frame, so a load takes about ten frames whatever its size and runs
  // the same in every headless run.
  for (auto& s : m_background) {
    // Rounded up to a tenth of the total: 24 units give (24 + 9) / 10 = 3 per frame, and a tiny
    // scene still gets 1.
    const std::size_t budget = std::max<std::size_t>(1, (s->unitsTotal + 9) / 10);
    if (s->advance(budget)) requestSwitch(s);
  }
  // Waiting scenes must leave here or the next frame would request their switch again. The pending
  // change and any handles hold their own share of the state.
  std::erase_if(m_background, [](const std::shared_ptr<StagedScene>& s) {
    return s->stage == StagedScene::Stage::Waiting || s->stage == StagedScene::Stage::Failed;
  });
}

// [SECTION] Free functions

bool loadScene(World& world, std::string_view name) { return SceneLoader::of(world).load(name); }
bool loadBuildIndex(World& world, int buildIndex) { return SceneLoader::of(world).load(buildIndex); }
SceneLoad loadSceneInBackground(World& world, std::string_view name) {
  return SceneLoader::of(world).loadInBackground(name);
}
SceneLoad loadSceneInBackground(World& world, int buildIndex) {
  return SceneLoader::of(world).loadInBackground(buildIndex);
}
const std::string& activeSceneName(const World& world) { return world.sceneName(); }
int activeSceneBuildIndex(const World& world) { return world.sceneBuildIndex(); }

namespace {
// The executable asks the scene catalogue for authored scenes by name and build index.
const bool kInstalled = [] {
  SceneCatalog::setNameLoader([](World& w, std::string_view name) { return loadScene(w, name); });
  SceneCatalog::setIndexLoader([](World& w, int index) { return loadBuildIndex(w, index); });
  return true;
}();
}  // namespace

}  // namespace kb
