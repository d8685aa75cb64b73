/*
 * Exposes a shape's fields to reflection and registers enabled instances with the RenderSystem,
 * which later asks back for their material and matrix. The texture in the material comes from the
 * cache that RenderSystem::resolve() fills, so resolve() has to run before material().
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(MeshRenderer, "MeshRenderer")

const std::vector<std::pair<const char*, int>>& EnumTable<MeshKind>::entries() {
  static const std::vector<std::pair<const char*, int>> e = [] {
    std::vector<std::pair<const char*, int>> v;
    // The bound covers the MeshKind values from Box (0) to Quad (6), so a new shape needs it
    // raised.
    for (int k = 0; k < 7; ++k) v.emplace_back(meshKindName(MeshKind(k)), k);
    return v;
  }();
  return e;
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .field("size", &MeshRenderer::size)
      .field("offset", &MeshRenderer::offset)
      .field("bevel", &MeshRenderer::bevel)
      .field("color", &MeshRenderer::color)
      .field("emissive", &MeshRenderer::emissive)
      .field("texture", &MeshRenderer::texture)
      .field("lit", &MeshRenderer::lit)
      .field("static", &MeshRenderer::isStatic);
}

Material MeshRenderer::material() const {
  Material m;
  m.color = color;
  m.emissive = emissive;
  m.lit = lit;
  m.texture = m_cache.texture;
  return m;
}

void MeshRenderer::onEnable() { world().requireSystem<RenderSystem>().add(*this); }

void MeshRenderer::onDisable() {
  if (auto* rs = world().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace kb

namespace kb {
Mat4 MeshRenderer::shapeToWorld() const {
  const Mat4& m = transform().localToWorld();
  if (offset == Vec3(0.0f)) return m;
  Mat4 out = m;
  // Column 3 is the translation: an unrotated, unscaled object at (0, 2, 0) with offset (0, -0.5,
  // 0) gives (0, 1.5, 0), while the other columns stay as they are.
  out[3] = m * Vec4(offset, 1.0f);
  return out;
}
}  // namespace kb
