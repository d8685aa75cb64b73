/*
 * Turns names into prototypes, shared data records and texts, and remembers the results per world.
 * A template request passes through findTemplate, which looks at finished prototypes, then at
 * builds in progress, then at recorded failures, and only then has buildTemplate read the file.
 * Building a tree can ask findTemplate for nested templates, so builds recurse, and m_building is
 * what stops a cycle. Data assets are filled by readFields and cached together with their type,
 * while texts are cached even when they are missing.
 */
#include "platform/content/Content.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/content/ContentReader.h"
#include "platform/content/ObjectTreeBuilder.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

#ifndef KB_CONTENT_DIR
#define KB_CONTENT_DIR "content"
#endif

namespace kb {

namespace {

// A function-local static is constructed on first call, so the override can be set or read during
// static initialisation of other files.
std::filesystem::path& overriddenRoot() {
  static std::filesystem::path root;
  return root;
}

/// "Player/Hero" -> "Hero": the object name of a template's root.
std::string lastSegment(std::string_view name) {
  auto slash = name.find_last_of('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::optional<std::string> readTextFile(const std::filesystem::path& full) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Resolves field paths of a template: "" or "." the root, else a path below it.
ContentReadContext::ObjectResolver templateResolver(SceneObject** root) {
  // Captures the address of the caller's root variable, not its value, because the resolver is
  // made before the tree exists. The variable must outlive the builder. While it is still null,
  // whyNot stays empty and the caller supplies a general message.
  return [root](std::string_view path, std::string& whyNot) -> SceneObject* {
    if (!*root) return nullptr;
    if (path.empty() || path == ".") return *root;
    SceneObject* o = (*root)->findChild(path);
    if (!o) whyNot = "no object at '" + std::string(path) + "' in this template";
    return o;
  };
}

}  // namespace

Content::Content(World& world) : m_world(world), m_root(defaultRoot()) {}
Content::~Content() = default;

Content& Content::of(World& world) { return world.requireSystem<Content>(); }

std::filesystem::path Content::defaultRoot() {
  if (!overriddenRoot().empty()) return overriddenRoot();
  if (const char* env = std::getenv("KB_CONTENT_DIR"); env && *env) return env;
  return KB_CONTENT_DIR;
}

void Content::setDefaultRoot(std::filesystem::path root) { overriddenRoot() = std::move(root); }

// The caches are keyed by name and not by folder, so entries from the old root would otherwise
// answer for the new one.
void Content::setRoot(std::filesystem::path root) {
  m_root = std::move(root);
  clearCache();
}

// m_building is left alone because its entries belong to builds in progress, and buildTemplate
// removes them itself.
void Content::clearCache() {
  m_templates.clear();
  m_failedTemplates.clear();
  m_reportedTemplates.clear();
  m_data.clear();
  m_texts.clear();
}

bool Content::assetExists(std::string_view relative) const {
  if (!isSafeContentPath(relative)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(m_root / std::filesystem::path(std::string(relative)), ec);
}

// [SECTION] Templates

SceneObject* Content::findTemplate(std::string_view name, TemplateUse use, std::string& whyNot) {
  if (auto it = m_templates.find(name); it != m_templates.end()) {
    // The cached Ref reads null once its prototype has been destroyed. The stale entry is then
    // dropped and the search goes on, which normally ends in a rebuild from the file.
    if (SceneObject* o = it->second.get()) return o;
    m_templates.erase(it);
  }
  if (auto it = m_building.find(name); it != m_building.end()) {
    if (use == TemplateUse::Reference) return it->second.get();
    whyNot = "includes itself";
    return nullptr;
  }
  // A failed template is not tried again until clearCache. The stored reason is handed back as it
  // was, and an empty one tells the caller that the details are already in the log.
  if (auto it = m_failedTemplates.find(name); it != m_failedTemplates.end()) {
    whyNot = it->second;
    return nullptr;
  }
  return buildTemplate(name, whyNot);
}

SceneObject* Content::buildTemplate(std::string_view name, std::string& whyNot) {
  const std::string key(name);
  const std::string file = "templates/" + key + ".json";
  // The empty name needs its own test: it gives "templates/.json", which is a valid relative path.
  if (!isSafeContentPath(file) || name.empty()) {
    whyNot = "is not a valid template name";
    m_failedTemplates[key] = whyNot;
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(m_root / file, ec)) {
    whyNot = "has no file " + file;
    m_failedTemplates[key] = whyNot;
    return nullptr;
  }
  std::optional<Json> doc = readContentJson(m_root, file);
  if (!doc) {
    m_failedTemplates[key] = "";
    return nullptr;
  }
  SceneObject* root = nullptr;
  ObjectTreeBuilder builder(*this, file, ObjectTreeBuilder::Mode::Prototype, templateResolver(&root));
  // The root is registered before its fields are read, so a field may name its own template.
  if (!doc->is_object()) {
    builder.context().error(std::string("a template is an object entry, found ") + jsonTypeName(*doc) +
                            "; template refused");
    m_failedTemplates[key] = "";
    return nullptr;
  }
  // The empty entry marks the name as being built. If A nests B and B nests A, the inner request
  // for A finds this entry and is refused with "includes itself" instead of recursing without end.
  m_building[key] = Ref<SceneObject>();
  root = builder.build(*doc, nullptr, lastSegment(name));
  if (!root) {
    m_building.erase(key);
    m_failedTemplates[key] = "";
    return nullptr;
  }
  // build only queues component fields, so the finished root can be registered before readFields
  // runs. The queue points into doc, which therefore has to stay alive until readFields is done.
  m_building[key] = Ref<SceneObject>(root);
  builder.readFields();
  m_building.erase(key);
  m_templates[key] = Ref<SceneObject>(root);
  return root;
}

SceneObject* Content::loadTemplate(std::string_view name) {
  std::string whyNot;
  SceneObject* o = findTemplate(name, TemplateUse::Code, whyNot);
  if (!o && !whyNot.empty()) {
    // Log a missing template once per name: callers may ask every frame.
    if (m_reportedTemplates.insert(std::string(name)).second)
      logError("CONTENT: template '{}' {}", name, whyNot);
  }
  return o;
}

SceneObject* Content::instantiate(std::string_view name, Transform* parent) {
  SceneObject* proto = loadTemplate(name);
  return proto ? m_world.clone(*proto, parent) : nullptr;
}

// Nothing is entered in m_building or m_templates, so a field that names a template is looked up
// among the content files, not matched to this text.
SceneObject* Content::loadTemplateFromText(std::string_view sourceName, std::string_view jsonText) {
  std::optional<Json> doc = parseContentJson(jsonText, sourceName);
  if (!doc) return nullptr;
  SceneObject* root = nullptr;
  ObjectTreeBuilder builder(*this, std::string(sourceName), ObjectTreeBuilder::Mode::Prototype,
                            templateResolver(&root));
  if (!doc->is_object()) {
    builder.context().error(std::string("a template is an object entry, found ") + jsonTypeName(*doc) +
                            "; template refused");
    return nullptr;
  }
  root = builder.build(*doc, nullptr, lastSegment(sourceName));
  if (root) builder.readFields();
  return root;
}

// [SECTION] Data assets

std::shared_ptr<void> Content::loadDataAsset(std::string_view name, const TypeInfo& type, Factory make,
                                             void (*enable)(void*)) {
  if (auto it = m_data.find(name); it != m_data.end()) {
    // Types are compared by the address of their TypeInfo. A name already loaded as another type
    // is refused, since the caller casts the untyped pointer straight to its own type.
    if (it->second.type == &type) return it->second.value;
    logError("CONTENT: data asset '{}' is a {}, not a {}; no asset", name, it->second.type->name(),
             type.name());
    return nullptr;
  }
  const std::string file = "data/" + std::string(name) + ".json";
  if (!isSafeContentPath(file)) {
    logError("CONTENT: '{}' is not a valid data asset name; no asset", name);
    return nullptr;
  }
  std::optional<Json> doc = readContentJson(m_root, file);
  // Failures are not remembered for data assets, so the next request reads the file again.
  if (!doc) return nullptr;
  ContentReadContext ctx(*this, file, [](std::string_view, std::string& whyNot) -> SceneObject* {
    whyNot = "a data asset has no objects to refer to; use {\"template\": name}";
    return nullptr;
  });
  if (!doc->is_object()) {
    ctx.error(std::string("a data asset is {\"type\": name, \"fields\": {...}}, found ") +
              jsonTypeName(*doc) + "; no asset");
    return nullptr;
  }
  auto t = doc->find("type");
  if (t == doc->end() || !t->is_string()) {
    PathGuard g(ctx, "type");
    ctx.error("a data asset needs a \"type\" name; no asset");
    return nullptr;
  }
  if (t->get<std::string>() != type.name()) {
    PathGuard g(ctx, "type");
    ctx.error("holds a " + t->get<std::string>() + ", not a " + type.name() + "; no asset");
    return nullptr;
  }
  for (auto it = doc->begin(); it != doc->end(); ++it)
    if (it.key() != "type" && it.key() != "fields") {
      PathGuard g(ctx, it.key());
      ctx.error("unknown key of a data asset; ignored");
    }
  // The record starts as the factory made it, so without a "fields" key it keeps its default
  // values.
  std::shared_ptr<void> value = make();
  if (auto f = doc->find("fields"); f != doc->end()) {
    PathGuard g(ctx, "fields");
    readFields(type, value.get(), *f, ctx);
  }
  // Runs after the fields are read, so the hook sees the loaded values. Later requests return from
  // the cache above and do not run it again.
  if (enable) enable(value.get());
  m_data[std::string(name)] = DataEntry{&type, value};
  return value;
}

// [SECTION] Text assets

std::optional<std::string> Content::loadText(std::string_view name) {
  const std::string file = "text/" + std::string(name) + ".txt";
  if (!isSafeContentPath(file) || name.empty()) {
    logError("CONTENT: '{}' is not a valid text asset name", name);
    return std::nullopt;
  }
  return loadTextFile(file);
}

std::optional<std::string> Content::loadTextFile(std::string_view relativePath) {
  // Covers loadText as well, whose names arrive here as "text/<name>.txt". A cached nullopt is
  // returned without a new log line, so a missing file is reported once until the cache is
  // cleared.
  if (auto it = m_texts.find(relativePath); it != m_texts.end()) return it->second;
  std::optional<std::string> text;
  if (isSafeContentPath(relativePath))
    text = readTextFile(m_root / std::filesystem::path(std::string(relativePath)));
  if (!text) logError("CONTENT: {}: no such text file in {}", relativePath, m_root.string());
  m_texts[std::string(relativePath)] = text;
  return text;
}

}  // namespace kb
