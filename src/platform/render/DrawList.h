#pragma once
// DrawList: everything to draw this frame, filled by the game and read by the renderer.

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderHandles.h"

namespace kb {

struct DrawItem {
  MeshHandle mesh;
  Material material;
  Mat4 model{1.0f};
};

/// A soft dark disc on the ground under a unit or item.
struct BlobShadowItem {
  Vec3 position{0};  ///< on the ground, world metres
  float radius = 0.5f;
  float strength = 0.5f;  ///< darkness at the centre, 0..1
};

struct ParticleRange {
  size_t first = 0, count = 0;
  ParticleBlend blend = ParticleBlend::Alpha;
};

/// Submitted once a frame: clear() keeps the storage, so a steady frame allocates nothing.
/// Items stay in submission order; the renderer sorts, groups and culls them.
class DrawList {
 public:
  void clear();

  /// One mesh with a material and a world matrix. Items with the same mesh, texture and lit flag are
  /// drawn together as instances.
  void addMesh(MeshHandle mesh, const Material& material, const Mat4& model);
  /// Geometry merged once by the renderer (see Renderer::createStaticBatch).
  void addStaticBatch(StaticBatchHandle batch);
  void addBlobShadow(Vec3 groundPoint, float radius, float strength = 0.5f);
  /// Copies the system's particles as they are now.
  void addParticles(const ParticleSystem& system);

  const std::vector<DrawItem>& items() const { return m_items; }
  const std::vector<StaticBatchHandle>& staticBatches() const { return m_batches; }
  const std::vector<BlobShadowItem>& blobShadows() const { return m_shadows; }
  const std::vector<ParticleInstance>& particles() const { return m_particles; }
  const std::vector<ParticleRange>& particleRanges() const { return m_particleRanges; }

 private:
  std::vector<DrawItem> m_items;
  std::vector<StaticBatchHandle> m_batches;
  std::vector<BlobShadowItem> m_shadows;
  std::vector<ParticleInstance> m_particles;
  std::vector<ParticleRange> m_particleRanges;
};

}  // namespace kb
