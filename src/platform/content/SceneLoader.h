#pragma once
// Scenes from the content folder: content/scenes/<Name>.json, listed in content/build.json (build
// index 0 the start-up scene, 1 the menu, then the levels).
//
// A load replaces the current scene at the end of the frame (World::requestSceneChange): every root
// object not kept across loads is destroyed (disable and destroy hooks run, routines stop), then the
// new scene's objects become active in file order, each tree's hooks running as it does. The new
// objects are built beforehand under an inactive holder, so they are invisible to searches and run no
// hook until then.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WorldSystem.h"

namespace kb {

class World;
struct StagedScene;

/// A background scene load, as seen by its requester. Cheap to copy; an empty handle reads as failed.
class SceneLoad {
 public:
  SceneLoad() = default;
  explicit SceneLoad(std::shared_ptr<StagedScene> state) : m_state(std::move(state)) {}

  /// 0 at the start, rising over the following frames to 0.9 once the scene is built and waits to be
  /// switched in, then 1 when it is the active scene. A failed load keeps the value it had reached.
  float progress() const;
  /// True once the scene is active, or the load failed.
  bool isDone() const;
  /// True when the scene could not be loaded (logged) or was replaced by another load before it
  /// became active.
  bool failed() const;
  const std::string& sceneName() const;

 private:
  std::shared_ptr<StagedScene> m_state;
};

/// The scene loader of one world: the build list and the background loads in progress.
class SceneLoader : public WorldSystem {
 public:
  explicit SceneLoader(World& world);
  ~SceneLoader() override;

  static SceneLoader& of(World& world);

  /// Scene names by build index, read from build.json on first use (empty, logged, when it is
  /// missing or bad).
  const std::vector<std::string>& buildList();
  /// Build index of a scene, or -1 when the build list does not name it.
  int buildIndexOf(std::string_view sceneName);

  /// Builds scene `name` now and switches to it at the end of this frame. False (logged; the current
  /// scene stays) when it is not in the build list, its file is missing or is not valid JSON.
  bool load(std::string_view name);
  /// As load, by build index; false (logged) when the index is outside the build list.
  bool load(int buildIndex);
  /// Starts building scene `name` over the next frames; switches to it once built. A request that
  /// fails at once returns a handle that is already done and failed.
  SceneLoad loadInBackground(std::string_view name);
  SceneLoad loadInBackground(int buildIndex);

  /// Builds a scene from JSON text and switches to it at the end of this frame (for tools, tests
  /// and fuzzing). `sourceName` names it in log lines; the scene takes `name` and `buildIndex`.
  bool loadFromText(std::string_view sourceName, std::string_view jsonText, std::string name, int buildIndex);

  /// Phase 8: advances background loads.
  void endFrame(World& world) override;

 private:
  std::shared_ptr<StagedScene> start(std::string name, int buildIndex);
  bool requestSwitch(const std::shared_ptr<StagedScene>& scene);

  World& m_world;
  std::vector<std::string> m_buildList;
  std::filesystem::path m_buildListRoot;
  bool m_buildListRead = false;
  std::vector<std::shared_ptr<StagedScene>> m_background;
};

// [SECTION] The functions the game and the executable call

/// Loads scene `name` (replacing the current one at the end of the frame). False when refused (logged).
bool loadScene(World& world, std::string_view name);
/// Loads the scene at `buildIndex` of build.json; the executable starts with loadBuildIndex(world, 0).
bool loadBuildIndex(World& world, int buildIndex);
/// Background loads; see SceneLoad.
SceneLoad loadSceneInBackground(World& world, std::string_view name);
SceneLoad loadSceneInBackground(World& world, int buildIndex);
/// The active scene's name ("" before the first load) and build index (-1 when not in the build list).
const std::string& activeSceneName(const World& world);
int activeSceneBuildIndex(const World& world);

}  // namespace kb
