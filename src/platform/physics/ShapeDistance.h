#pragma once
// Exact closest-distance and ray tests between a segment (a sphere or capsule swept along it) and the
// three body shapes, in the shape's own frame. The short probes gameplay runs every frame (ground,
// wall and cliff checks) use these instead of Bullet's general convex tests, which iterate (GJK) and
// cost several times as much for the same answer.

#include <optional>

#include "platform/core/Math.h"

namespace kb {

/// Squared distance between the segment a–b and the box of half extents `half` centred at the origin
/// (0 when they touch or intersect). `a` may equal `b` (a point).
float segmentBoxDistanceSq(Vec3 a, Vec3 b, Vec3 half);
/// Where on a–b (0 at a, 1 at b) the segment comes closest to the box; where it passes through, a
/// parameter inside the box.
float segmentBoxClosestT(Vec3 a, Vec3 b, Vec3 half);

/// Squared distance between the segments p1–q1 and p2–q2 (either may be a point).
float segmentSegmentDistanceSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);

struct LocalRayHit {
  float distance = 0.0f;  ///< along the unit direction
  Vec3 normal{0.0f};      ///< outward face normal, unit
};

/// First entry of the ray origin + t·dir (dir unit length, 0 <= t <= maxDistance) into the box of half
/// extents `half` centred at the origin. A ray that starts inside the box does not hit it; one that
/// starts on its surface and points in hits at 0.
std::optional<LocalRayHit> rayBox(Vec3 origin, Vec3 dir, float maxDistance, Vec3 half);

}  // namespace kb
