/*
 * Finds a scene by name or build index and starts its loading. Scenes built in code sit in a
 * process-wide map that is searched first for a name; other names, and all indexes, go to the
 * loader functions if these were set.
 */
#include "platform/app/SceneCatalog.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kb {
namespace {
struct Catalog {
  // The transparent comparison lets find and count take a string_view without building a string.
  std::map<std::string, SceneCatalog::Builder, std::less<>> code;
  std::function<bool(World&, std::string_view)> byName;
  std::function<bool(World&, int)> byIndex;
};
Catalog& catalog() {
  static Catalog c;
  return c;
}
}  // namespace

void SceneCatalog::addCodeScene(std::string name, Builder build) {
  // Adding a name again replaces its earlier builder.
  catalog().code[std::move(name)] = std::move(build);
}
void SceneCatalog::setNameLoader(std::function<bool(World&, std::string_view)> l) {
  catalog().byName = std::move(l);
}
void SceneCatalog::setIndexLoader(std::function<bool(World&, int)> l) { catalog().byIndex = std::move(l); }

bool SceneCatalog::hasCodeScene(std::string_view name) { return catalog().code.count(name) > 0; }

std::vector<std::string> SceneCatalog::codeSceneNames() {
  std::vector<std::string> out;
  for (auto& [n, b] : catalog().code) out.push_back(n);
  return out;
}

bool SceneCatalog::load(World& world, std::string_view name) {
  auto& c = catalog();
  if (auto it = c.code.find(name); it != c.code.end()) {
    // True means that the change was requested, not that the scene is already built.
    world.requestSceneChange(std::string(name), -1, it->second);
    return true;
  }
  if (c.byName) return c.byName(world, name);
  logError("SCENES: no scene named '{}'", name);
  return false;
}

bool SceneCatalog::load(World& world, int buildIndex) {
  auto& c = catalog();
  if (c.byIndex) return c.byIndex(world, buildIndex);
  logError("SCENES: no authored scenes are available; build index {} cannot load", buildIndex);
  return false;
}

}  // namespace kb
