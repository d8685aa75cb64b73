#pragma once
// Builds a segmented humanoid (or any rig) from a rig file: a tree of scene objects with RigParts,
// attachment points as empty objects, and optionally an Animator on the rig's root.
//
// File format (content/anim/rigs/NAME.json; comments allowed):
//   {
//     "base": "anim/rigs/Humanoid.json",   // optional: start from another rig, then apply this file
//     "scale": 1.0,                         // uniform scale of the rig's root
//     "controller": "anim/controllers/Fighter.json",   // optional: adds an Animator
//     "palette": { "skin": "#e8b48a", "main": "#d8342c" },   // colours by name, merged over the base
//     "parts": [ { "name": "Hips", "parent": "", "position": [0, 0.96, 0], "rotation": [0, 0, 0],
//                  "shape": "roundedBox", "size": [0.34, 0.2, 0.22], "offset": [0, 0, 0],
//                  "color": "main" } ],     // a palette name or a colour
//     "resize": { "Head": [1.1, 1.1, 1.1] },   // per-part size factors (over the base)
//     "points": [ { "name": "WeaponBone", "parent": "Hand_R", "position": [0, -0.08, 0.04] } ]
//   }
// Parents name earlier parts or points by name ("" is the rig's root). Parts and points of a file that
// has a base are added after the base's.

#include <string>

namespace kb {

class SceneObject;
class Transform;
class World;

/// Builds the rig file at `path` (relative to the content folder, or absolute) under `parent`.
/// Returns the rig's root object (named `rootName`), or nullptr after one log line naming the file
/// and the JSON path at fault (nothing is left behind then).
[[nodiscard]] SceneObject* buildRig(World& world, const std::string& path, Transform* parent = nullptr,
                                    const std::string& rootName = "Model");

}  // namespace kb
