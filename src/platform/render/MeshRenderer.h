#pragma once
// MeshRenderer: draws a built-in shape with a material at its object's world matrix.

#include "platform/core/Behaviour.h"
#include "platform/core/FieldTypes.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace kb {

/// A shape of `size` metres (then the object's scale) in a material. Registered with the render system
/// while enabled on an active object. Static renderers are merged into one batch (they must not move;
/// enabling or disabling one rebuilds the batch at the next frame).
class MeshRenderer : public Behaviour {
  KB_COMPONENT(MeshRenderer, Behaviour)

 public:
  MeshKind mesh = MeshKind::Box;
  Vec3 size{1, 1, 1};    ///< metres, before the object's scale
  Vec3 offset{0, 0, 0};  ///< centre of the shape in the object's local space (a limb pivots at its joint)
  float bevel = 0.06f;   ///< rounded boxes: edge radius in metres
  Color color{1, 1, 1, 1};
  Color emissive{0, 0, 0, 1};
  AssetPath texture;  ///< PNG under content/; empty = none
  bool lit = true;
  bool isStatic = false;  ///< authored as "static"

  Material material() const;
  /// World matrix of the shape: the object's, moved by `offset`.
  Mat4 shapeToWorld() const;

  void onEnable() override;
  void onDisable() override;

  // Resolved by the render system and kept while its renderer lives.
  struct Cache {
    uint32_t epoch = 0;
    MeshHandle mesh;
    TextureHandle texture;
    MeshKind kind = MeshKind::Box;
    Vec3 size{0};
    float bevel = -1;
    std::string texturePath;
  };
  Cache& cache() { return m_cache; }

 private:
  Cache m_cache;
};

template <>
struct EnumTable<MeshKind> {
  static const std::vector<std::pair<const char*, int>>& entries();
};

}  // namespace kb
