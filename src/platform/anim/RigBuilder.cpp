/*
 * Turns a rig file into a tree of scene objects in two stages. readRig first gathers the file and
 * its chain of bases into one RigDesc, bases first, so that later files override or extend earlier
 * ones. buildRig then checks parents, colours and resize names, and creates objects in list order
 * once nothing is left to refuse. Load problems travel as LoadError from the helpers up to
 * buildRig, which reports them and returns nullptr.
 */
#include "platform/anim/RigBuilder.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/anim/AnimJson.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RigPart.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

namespace kb {

namespace {
// The return after the switch covers a value outside the enumerators.
MeshKind meshKindOf(RigShape shape) {
  switch (shape) {
    case RigShape::Box:
      return MeshKind::Box;
    case RigShape::RoundedBox:
      return MeshKind::RoundedBox;
    case RigShape::Capsule:
      return MeshKind::Capsule;
    case RigShape::Sphere:
      return MeshKind::Sphere;
  }
  return MeshKind::RoundedBox;
}
}  // namespace

using anim::Json;
using anim::LoadError;

namespace {

// One entry of "parts" or "points" as read. The colour stays raw JSON because a file read later
// may still change the palette; `where` keeps the JSON path, such as "/parts/3", for errors found
// after reading.
struct PartDesc {
  std::string name, parent;
  Vec3 position{0.0f}, rotation{0.0f};
  bool isPoint = false;
  RigShape shape = RigShape::RoundedBox;
  Vec3 size{0.1f}, offset{0.0f};
  Json color;  // a palette name or a colour
  std::string where;
};

// The merged result of a rig file and its bases; readRig passes the same object down the chain.
struct RigDesc {
  float scale = 1.0f;
  std::string controller;
  std::map<std::string, Json> palette;
  std::map<std::string, Vec3> resize;
  std::vector<PartDesc> parts;  // parts and points in creation order
};

RigShape readShape(const Json& v, const std::string& where) {
  const std::string& s = anim::text(v, where);
  if (s == "box") return RigShape::Box;
  if (s == "roundedBox") return RigShape::RoundedBox;
  if (s == "capsule") return RigShape::Capsule;
  if (s == "sphere") return RigShape::Sphere;
  throw LoadError{where, "unknown shape '" + s + "' (box, roundedBox, capsule, sphere)"};
}

// Reads the base into the same RigDesc before its own fields. Scale and controller then replace
// the base's, palette and resize entries replace it name by name, and parts and points are
// appended. Depths 0 to 8 are accepted; a cycle of bases ends when depth 9 throws.
void readRig(const std::string& path, RigDesc& rig, int depth, std::string& file) {
  file = anim::contentPath(path);
  if (depth > 8) throw LoadError{"/base", "bases nest too deep (a cycle?)"};
  std::string text;
  if (!anim::readTextFile(file, text)) throw LoadError{"", "cannot read the rig file"};
  const Json j = anim::parseJson(text);
  if (!j.is_object()) throw LoadError{"", "expected an object"};
  // Unknown fields are refused so that a misspelt one is reported instead of silently having no
  // effect. "comment" and "name" are accepted but not read.
  for (auto it = j.begin(); it != j.end(); ++it) {
    static const char* known[] = {"base",   "scale",  "controller", "palette", "parts",
                                  "resize", "points", "comment",    "name"};
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) throw LoadError{"/" + it.key(), "unknown rig field"};
  }
  if (j.contains("base")) {
    std::string baseFile;
    readRig(anim::text(j["base"], "/base"), rig, depth + 1, baseFile);
  }
  if (j.contains("scale")) rig.scale = anim::number(j["scale"], "/scale");
  // Written as a negation so that NaN would be refused as well.
  if (!(rig.scale > 0.0f)) throw LoadError{"/scale", "must be above 0"};
  if (j.contains("controller")) rig.controller = anim::text(j["controller"], "/controller");
  if (j.contains("palette")) {
    if (!j["palette"].is_object()) throw LoadError{"/palette", "expected an object of colours"};
    for (auto it = j["palette"].begin(); it != j["palette"].end(); ++it) {
      // Converted here just to check it, so the error points at the palette entry; the raw value
      // is stored and resolveColor converts it again.
      anim::color(it.value(), "/palette/" + it.key());
      rig.palette[it.key()] = it.value();
    }
  }
  if (j.contains("resize")) {
    if (!j["resize"].is_object()) throw LoadError{"/resize", "expected an object of [x, y, z] factors"};
    for (auto it = j["resize"].begin(); it != j["resize"].end(); ++it)
      rig.resize[it.key()] = anim::vec3(it.value(), "/resize/" + it.key());
  }
  // Parts go in before points, so a part cannot hang from a point of its own file, though it can
  // hang from a point of a base.
  for (const char* list : {"parts", "points"}) {
    if (!j.contains(list)) continue;
    const Json& ps = j[list];
    if (!ps.is_array()) throw LoadError{std::string("/") + list, "expected an array"};
    for (std::size_t i = 0; i < ps.size(); ++i) {
      const std::string w = std::string("/") + list + "/" + std::to_string(i);
      const Json& pj = ps[i];
      PartDesc p;
      p.where = w;
      p.isPoint = std::string(list) == "points";
      p.name = anim::text(anim::member(pj, "name", w), w + "/name");
      if (pj.contains("parent")) p.parent = anim::text(pj["parent"], w + "/parent");
      if (pj.contains("position")) p.position = anim::vec3(pj["position"], w + "/position");
      if (pj.contains("rotation")) p.rotation = anim::vec3(pj["rotation"], w + "/rotation");
      // For a point, shape, size, offset and colour are not read, even if the file gives them.
      if (!p.isPoint) {
        if (pj.contains("shape")) p.shape = readShape(pj["shape"], w + "/shape");
        p.size = anim::vec3(anim::member(pj, "size", w), w + "/size");
        if (pj.contains("offset")) p.offset = anim::vec3(pj["offset"], w + "/offset");
        p.color = anim::member(pj, "color", w);
      }
      // Names must be unique across the whole chain because parents and resize refer to them. A
      // derived file therefore cannot redefine a base's part; it changes the look through palette
      // and resize.
      for (const PartDesc& q : rig.parts)
        if (q.name == p.name) throw LoadError{w + "/name", "duplicate part '" + p.name + "'"};
      rig.parts.push_back(std::move(p));
    }
  }
}

// A palette name wins over reading the text as a colour. This runs after the chain is merged, so a
// derived file that sets "main" recolours the base's parts too.
Color resolveColor(const RigDesc& rig, const PartDesc& p) {
  if (p.color.is_string()) {
    auto it = rig.palette.find(p.color.get<std::string>());
    if (it != rig.palette.end()) return anim::color(it->second, "/palette/" + it->first);
  }
  return anim::color(p.color, p.where + "/color");
}

}  // namespace

SceneObject* buildRig(World& world, const std::string& path, Transform* parent, const std::string& rootName) {
  RigDesc rig;
  std::string file = anim::contentPath(path);
  std::vector<Color> colors;
  try {
    readRig(path, rig, 0, file);
    // Check everything before creating anything, so a bad file leaves no half-built rig behind.
    std::vector<std::string> names;
    // `names` grows along with the loop, so a parent is found only if it comes earlier in the
    // list. `colors` gets an entry for points as well, to stay in step with rig.parts.
    for (const PartDesc& p : rig.parts) {
      if (!p.parent.empty() && std::find(names.begin(), names.end(), p.parent) == names.end())
        throw LoadError{p.where + "/parent", "no earlier part or point named '" + p.parent + "'"};
      names.push_back(p.name);
      colors.push_back(p.isPoint ? Color{} : resolveColor(rig, p));
    }
    // A point's name passes this check too, but its factor has no effect, since sizes belong to
    // parts.
    for (const auto& [name, factor] : rig.resize)
      if (std::find(names.begin(), names.end(), name) == names.end())
        throw LoadError{"/resize/" + name, "no such part"};
  } catch (const LoadError& e) {
    anim::reportLoadError(file, e, "the rig is not built");
    return nullptr;
  }

  world.transforms().reserveRun(rig.parts.size() + 1);  // the rig's transforms side by side
  SceneObject& root = world.createObject(rootName, parent);
  root.transform().setLocalScale(Vec3(rig.scale));
  std::map<std::string, Transform*> byName;
  for (std::size_t i = 0; i < rig.parts.size(); ++i) {
    const PartDesc& p = rig.parts[i];
    // The check above guarantees that the parent is already in the map, so the lookup does not
    // insert a null entry.
    Transform* under = p.parent.empty() ? &root.transform() : byName[p.parent];
    SceneObject& o = world.createObject(p.name, under);
    o.transform().setLocalPosition(p.position);
    o.transform().setLocalEulerDegrees(p.rotation);
    if (!p.isPoint) {
      auto* part = o.addComponent<RigPart>();
      part->shape = p.shape;
      auto rs = rig.resize.find(p.name);
      // Factors apply per axis: size [0.34, 0.2, 0.22] with 1.1 on each axis gives [0.374, 0.22,
      // 0.242]. The offset and the positions of child parts are not scaled.
      part->size = p.size * (rs != rig.resize.end() ? rs->second : Vec3(1.0f));
      part->offset = p.offset;
      part->color = colors[i];
      // The part is drawn as the same primitive; fields go in while disabled so the renderer
      // registers it once, complete.
      auto* mesh = o.addComponent<MeshRenderer>();
      mesh->setEnabled(false);
      mesh->mesh = meshKindOf(p.shape);
      mesh->size = part->size;
      mesh->offset = part->offset;
      mesh->color = part->color;
      mesh->setEnabled(true);
    }
    byName[p.name] = &o.transform();
  }
  if (!rig.controller.empty()) {
    auto* a = root.addComponent<Animator>();
    a->controller = rig.controller;
  }
  return &root;
}

}  // namespace kb
