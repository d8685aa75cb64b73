#pragma once
// Where scenes come from: scenes built in code (engine samples, tests) and a loader for authored
// scenes that the content system installs. The app asks here by name or build index.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kb {

class World;

class SceneCatalog {
 public:
  using Builder = std::function<void(World&)>;
  /// A scene built in code, loadable by name.
  static void addCodeScene(std::string name, Builder build);
  /// Authored scenes: loads a scene by name (false when it does not exist; the loader logs why).
  static void setNameLoader(std::function<bool(World&, std::string_view)> loader);
  /// Authored scenes: loads a scene by build index.
  static void setIndexLoader(std::function<bool(World&, int)> loader);

  /// Requests the scene change at the end of the frame. False (logged) when there is no such scene.
  static bool load(World& world, std::string_view name);
  static bool load(World& world, int buildIndex);
  static bool hasCodeScene(std::string_view name);
  static std::vector<std::string> codeSceneNames();
};

}  // namespace kb
