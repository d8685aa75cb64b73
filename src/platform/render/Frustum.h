#pragma once
// Frustum: six planes of a camera's view volume and the box-against-planes test used for culling.

#include <array>

#include "platform/core/Math.h"

namespace kb {

/// Axis-aligned box in world (or local) units. An empty box has min > max.
struct Aabb {
  Vec3 min{1e30f};
  Vec3 max{-1e30f};

  static Aabb fromCenterExtents(Vec3 center, Vec3 halfExtents) {
    return {center - halfExtents, center + halfExtents};
  }
  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 halfExtents() const { return (max - min) * 0.5f; }
  void grow(Vec3 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void grow(const Aabb& b) {
    if (b.empty()) return;
    min = glm::min(min, b.min);
    max = glm::max(max, b.max);
  }
  /// The box holding this box after `m` (a rotated box grows to hold its corners).
  Aabb transformed(const Mat4& m) const;
};

/// Plane n·p + d = 0, with n pointing into the kept half-space (n·p + d >= 0 is inside).
struct Plane {
  Vec3 normal{0, 1, 0};
  float d = 0;
  float distance(Vec3 p) const { return glm::dot(normal, p) + d; }
};

enum class FrustumTest { Outside, Intersects, Inside };

/// Planes of a view volume in world space: left, right, bottom, top, near, far.
class Frustum {
 public:
  enum PlaneIndex { Left, Right, Bottom, Top, Near, Far };

  Frustum() = default;
  /// From a combined projection × view matrix (OpenGL clip space, -w..w on every axis).
  static Frustum fromMatrix(const Mat4& viewProjection);

  /// Outside when the box is fully behind any plane; Inside when fully in front of all of them.
  /// Conservative: a box near a frustum corner can read Intersects while outside. Empty boxes are Outside.
  FrustumTest test(const Aabb& box) const;
  bool visible(const Aabb& box) const { return test(box) != FrustumTest::Outside; }
  bool contains(Vec3 point) const;

  const Plane& plane(PlaneIndex i) const { return m_planes[i]; }
  const std::array<Plane, 6>& planes() const { return m_planes; }

 private:
  std::array<Plane, 6> m_planes{};
};

}  // namespace kb
