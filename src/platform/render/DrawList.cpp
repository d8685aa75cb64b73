/*
 * Collects a frame's meshes, batches, shadows and particles in separate lists. Particles from
 * different systems are copied into one array, and ranges record which stretch uses which blend.
 */
#include "platform/render/DrawList.h"

namespace kb {

void DrawList::clear() {
  m_items.clear();
  m_batches.clear();
  m_shadows.clear();
  m_particles.clear();
  m_particleRanges.clear();
}

void DrawList::addMesh(MeshHandle mesh, const Material& material, const Mat4& model) {
  m_items.push_back(DrawItem{mesh, material, model});
}

void DrawList::addStaticBatch(StaticBatchHandle batch) { m_batches.push_back(batch); }

void DrawList::addBlobShadow(Vec3 groundPoint, float radius, float strength) {
  // Written as a negation so that a NaN radius is rejected too.
  if (!(radius > 0) || !std::isfinite(radius)) return;
  m_shadows.push_back(BlobShadowItem{groundPoint, radius, std::clamp(strength, 0.0f, 1.0f)});
}

void DrawList::addParticles(const ParticleSystem& system) {
  const auto& src = system.instances();
  if (src.empty()) return;
  // Consecutive systems of the same blend share one range (one draw call).
  if (!m_particleRanges.empty() && m_particleRanges.back().blend == system.blend() &&
      m_particleRanges.back().first + m_particleRanges.back().count == m_particles.size()) {
    m_particleRanges.back().count += src.size();
  } else {
    // Recorded before the copy below, while the array size is still the first new index. Systems
    // of 10 and 5 particles sharing a blend give one range, 0 to 14.
    m_particleRanges.push_back(ParticleRange{m_particles.size(), src.size(), system.blend()});
  }
  m_particles.insert(m_particles.end(), src.begin(), src.end());
}

}  // namespace kb
