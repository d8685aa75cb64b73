#pragma once
// The game's resources by name: templates, data assets and text assets from the content folder.
//
//   content/templates/<Name>.json   templates ("HitEffect", "Player/Hero"), loaded once into prototypes
//   content/data/<Name>.json        data assets: {"type": "LevelData", "fields": {...}}
//   content/text/<Name>.txt         text assets
//   content/scenes/<Name>.json      scenes, listed in content/build.json (see SceneLoader.h)
// content/FORMAT.md describes the files. Bad content logs one line naming the file and the JSON path
// inside it; the piece is skipped or the load refused, never guessed.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/WorldSystem.h"

namespace kb {

class SceneObject;
class Transform;
class World;

/// The resources of one world. Made on first use through `Content::of(world)`; caches live as long
/// as the world (prototypes belong to it). Main thread only.
class Content : public WorldSystem {
 public:
  explicit Content(World& world);
  ~Content() override;

  /// The world's content library (made on first use, rooted at `defaultRoot()`).
  static Content& of(World& world);

  /// Where content is read from unless a world says otherwise: the last `setDefaultRoot`, else the
  /// environment variable KB_CONTENT_DIR, else the folder the build was configured with.
  static std::filesystem::path defaultRoot();
  /// Overrides the default root for worlds whose library is made from now on (empty: back to the
  /// environment / built-in folder). For the executable's command line and tools.
  static void setDefaultRoot(std::filesystem::path root);

  const std::filesystem::path& root() const { return m_root; }
  /// Reads from another folder from now on; forgets every cached template, data and text asset.
  void setRoot(std::filesystem::path root);
  /// Forgets cached results (prototypes already handed out stay valid until the world ends).
  void clearCache();

  World& world() const { return m_world; }

  // [SECTION] Templates
  /// The prototype of template `name` (templates/<name>.json), loaded on first use and cached; only
  /// clone it. nullptr when the template is missing or refused (logged once per name).
  SceneObject* loadTemplate(std::string_view name);
  /// A live copy of template `name`: a root object, or a child of `parent` keeping its local
  /// placement. Its hooks run at once. nullptr when the template cannot be loaded.
  SceneObject* instantiate(std::string_view name, Transform* parent = nullptr);
  /// Builds a prototype from JSON text (not cached; `sourceName` names it in log lines). For tools,
  /// tests and fuzzing. nullptr when refused.
  SceneObject* loadTemplateFromText(std::string_view sourceName, std::string_view jsonText);

  // [SECTION] Data assets
  /// The data asset `name` (data/<name>.json) as a `T` (a described record), loaded once and shared:
  /// every caller gets the same instance. Empty when the file is missing, is not JSON, or holds
  /// another type (logged). A `T` with `void onEnable()` has it called once, when the asset is loaded.
  template <class T>
  std::shared_ptr<T> loadData(std::string_view name) {
    void (*enable)(void*) = nullptr;
    if constexpr (requires(T & t) { t.onEnable(); }) enable = [](void* p) { static_cast<T*>(p)->onEnable(); };
    auto p = loadDataAsset(
        name, T::staticType(), [] { return std::static_pointer_cast<void>(std::make_shared<T>()); }, enable);
    return std::static_pointer_cast<T>(p);
  }

  // [SECTION] Text assets
  /// The text asset `name` (text/<name>.txt), cached. nullopt (logged) when missing.
  std::optional<std::string> loadText(std::string_view name);
  /// A text file by its path relative to the content folder (an AssetPath field), cached.
  std::optional<std::string> loadTextFile(std::string_view relativePath);

  // [SECTION] Used by the loaders
  /// How a template is asked for: by code, by a field reference, or as a nested object of a tree.
  enum class TemplateUse { Code, Reference, Instance };
  /// The template's prototype, or nullptr with the reason in `whyNot` (empty when it was logged
  /// already). A field reference to a template being built right now (a self reference) yields its
  /// prototype in progress; nesting it inside itself is refused.
  SceneObject* findTemplate(std::string_view name, TemplateUse use, std::string& whyNot);
  /// True when a file exists at `relative` inside the root (and the path stays inside it).
  bool assetExists(std::string_view relative) const;

 private:
  using Factory = std::shared_ptr<void> (*)();
  std::shared_ptr<void> loadDataAsset(std::string_view name, const TypeInfo& type, Factory make,
                                      void (*enable)(void*));
  SceneObject* buildTemplate(std::string_view name, std::string& whyNot);

  World& m_world;
  std::filesystem::path m_root;
  std::map<std::string, Ref<SceneObject>, std::less<>> m_templates;
  std::map<std::string, std::string, std::less<>> m_failedTemplates;  // name -> reason ("" logged)
  std::set<std::string, std::less<>> m_reportedTemplates;             // missing ones logged for code
  std::map<std::string, Ref<SceneObject>, std::less<>> m_building;    // templates being built (cycle check)
  struct DataEntry {
    const TypeInfo* type = nullptr;
    std::shared_ptr<void> value;
  };
  std::map<std::string, DataEntry, std::less<>> m_data;
  std::map<std::string, std::optional<std::string>, std::less<>> m_texts;
};

}  // namespace kb
