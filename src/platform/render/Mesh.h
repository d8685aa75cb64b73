#pragma once
// Mesh: triangle geometry on the CPU, and the built-in shapes generated in code.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Frustum.h"

namespace kb {

/// One vertex: position and normal in the mesh's own units, texture coordinate 0..1.
struct MeshVertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
};

/// The built-in shapes, by name for content ("box", "roundedBox", ...).
enum class MeshKind { Box, RoundedBox, Capsule, Cylinder, Sphere, Plane, Quad };

/// Indexed triangles, counter-clockwise seen from outside (right-handed), unit normals.
/// Solids are closed: once equal positions are merged every edge joins exactly two triangles.
/// All shapes are centred on the origin; sizes in metres.
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;

  size_t triangleCount() const { return indices.size() / 3; }
  Aabb bounds() const;
  /// Appends `other` moved by `transform` (normals by its inverse transpose).
  void append(const Mesh& other, const Mat4& transform);

  /// Box of the given full size; 12 triangles.
  static Mesh box(Vec3 size = Vec3(1));
  /// Box with bevelled edges of `radius` (clamped to half the smallest side) and `segments` steps
  /// per bevel (1 = a chamfer); 12·(2·segments+1)² triangles (12·(2·segments)² when the radius is half of
  /// every side, a sphere), or a plain box when the radius is 0.
  static Mesh roundedBox(Vec3 size = Vec3(1), float radius = 0.1f, int segments = 2);
  /// Capsule along y: `height` is the full height including both caps (at least 2·radius).
  /// `segments` around (≥3), `rings` per cap (≥1); 4·rings·segments triangles (2·segments fewer when the
  /// height leaves no cylinder between the caps).
  static Mesh capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int rings = 4);
  /// Cylinder along y with flat caps; 4·segments triangles.
  static Mesh cylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);
  /// UV sphere; `rings` bands from pole to pole (≥2), `segments` around (≥3);
  /// 2·segments·(rings-1) triangles.
  static Mesh sphere(float radius = 0.5f, int segments = 16, int rings = 12);
  /// Flat plane in x/z facing +y, divided into `divisions`² quads.
  static Mesh plane(Vec2 size = Vec2(1), int divisions = 1);
  /// Unit quad in x/y facing +z (-0.5..0.5), uv (0,0) bottom-left.
  static Mesh quad();
  /// The shape of `kind` at its default size (1 m across).
  static Mesh builtIn(MeshKind kind);
};

/// Name used in content ("box", "roundedBox", "capsule", "cylinder", "sphere", "plane", "quad").
const char* meshKindName(MeshKind kind);
/// Parses a name from `meshKindName`; false (and `out` untouched) when unknown.
bool parseMeshKind(const char* name, MeshKind& out);

}  // namespace kb
