/*
 * Moves bounding boxes through matrices and tests boxes and points against six view planes.
 * fromMatrix() normalises the planes, which lets the tests compare distances in world units.
 */
#include "platform/render/Frustum.h"

namespace kb {

Aabb Aabb::transformed(const Mat4& m) const {
  // An empty box has inverted limits, and transforming them would give meaningless bounds.
  if (empty()) return *this;
  // Arvo: the new half extents are |M3| times the old ones.
  Vec3 c = Vec3(m * Vec4(center(), 1.0f));
  Vec3 h = halfExtents();
  Vec3 e;
  for (int i = 0; i < 3; ++i)
    e[i] = std::fabs(m[0][i]) * h.x + std::fabs(m[1][i]) * h.y + std::fabs(m[2][i]) * h.z;
  return {c - e, c + e};
}

Frustum Frustum::fromMatrix(const Mat4& vp) {
  // Gribb & Hartmann: each plane is the fourth row plus or minus another row.
  Frustum f;
  // Matrices are indexed column first, so a row is gathered across the four columns.
  auto row = [&](int r) { return Vec4(vp[0][r], vp[1][r], vp[2][r], vp[3][r]); };
  Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(p[i]));
    if (len < 1e-12f) len = 1;
    f.m_planes[i] = Plane{Vec3(p[i]) / len, p[i].w / len};
  }
  return f;
}

FrustumTest Frustum::test(const Aabb& box) const {
  if (box.empty()) return FrustumTest::Outside;
  Vec3 c = box.center(), h = box.halfExtents();
  bool inside = true;
  for (const Plane& p : m_planes) {
    // The box's reach along the plane normal: half extents (1, 2, 3) with normal (0.6, 0.8, 0)
    // reach 2.2.
    float r = std::fabs(p.normal.x) * h.x + std::fabs(p.normal.y) * h.y + std::fabs(p.normal.z) * h.z;
    float d = p.distance(c);
    if (d < -r) return FrustumTest::Outside;
    // The box straddles this plane, but a later plane may still reject it.
    if (d < r) inside = false;
  }
  return inside ? FrustumTest::Inside : FrustumTest::Intersects;
}

bool Frustum::contains(Vec3 point) const {
  for (const Plane& p : m_planes)
    if (p.distance(point) < 0) return false;
  return true;
}

}  // namespace kb
