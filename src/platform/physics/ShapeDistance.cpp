#include "platform/physics/ShapeDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kb {

namespace {

/// Squared distance of the point `p` from the box, by how far each coordinate lies outside it.
float pointBoxDistanceSq(Vec3 p, Vec3 half) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float out = std::fabs(p[i]) - half[i];
    if (out > 0.0f) sum += out * out;
  }
  return sum;
}

/// The least squared distance of the segment a–b from the box and the segment parameter where it is.
struct SegmentBoxClosest {
  float distanceSq;
  float t;
};

SegmentBoxClosest segmentBoxClosest(Vec3 a, Vec3 b, Vec3 half) {
  // f(t) = |outside part of a + t·d|² is convex and a quadratic between the values of t where one
  // coordinate crosses a face plane. Minimise the quadratic on each piece and keep the least value.
  const Vec3 d = b - a;
  float cuts[8];
  int n = 0;
  cuts[n++] = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0f) continue;
    for (const float plane : {-half[i], half[i]}) {
      const float t = (plane - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) cuts[n++] = t;
    }
  }
  cuts[n++] = 1.0f;
  // At most eight values: an insertion sort (gcc 12 at -O2 misreads std::sort's bounds here).
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  SegmentBoxClosest best{pointBoxDistanceSq(a, half), 0.0f};
  if (const float atB = pointBoxDistanceSq(b, half); atB < best.distanceSq) best = {atB, 1.0f};
  for (int k = 0; k + 1 < n; ++k) {
    const float t0 = cuts[k], t1 = cuts[k + 1];
    if (t1 <= t0) continue;
    const float mid = 0.5f * (t0 + t1);
    // On this piece each coordinate stays above, below or inside its slab: sum (alpha + beta·t)².
    float aa = 0.0f, ab = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float x = a[i] + mid * d[i];
      if (x > half[i]) {
        aa += d[i] * d[i], ab += (a[i] - half[i]) * d[i];
      } else if (x < -half[i]) {
        aa += d[i] * d[i], ab += (a[i] + half[i]) * d[i];
      }
    }
    const float t = aa > 0.0f ? std::clamp(-ab / aa, t0, t1) : mid;
    if (const float v = pointBoxDistanceSq(a + t * d, half); v < best.distanceSq) best = {v, t};
  }
  return best;
}

}  // namespace

float segmentBoxDistanceSq(Vec3 a, Vec3 b, Vec3 half) { return segmentBoxClosest(a, b, half).distanceSq; }

float segmentBoxClosestT(Vec3 a, Vec3 b, Vec3 half) { return segmentBoxClosest(a, b, half).t; }

float segmentSegmentDistanceSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
  // Closest points of two segments (Ericson, Real-Time Collision Detection, 5.1.9).
  constexpr float kEps = 1e-12f;
  const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0.0f, t = 0.0f;
  if (a <= kEps && e <= kEps) return glm::dot(r, r);
  if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2), denom = a * e - b * b;
      s = denom > kEps * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f, s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f, s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  const Vec3 gap = (p1 + d1 * s) - (p2 + d2 * t);
  return glm::dot(gap, gap);
}

std::optional<LocalRayHit> rayBox(Vec3 origin, Vec3 dir, float maxDistance, Vec3 half) {
  // Slab test: the ray is inside the box between the latest entry and the earliest exit of the three
  // pairs of face planes.
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (dir[i] == 0.0f) {
      if (std::fabs(origin[i]) > half[i]) return std::nullopt;
      continue;
    }
    float t0 = (-half[i] - origin[i]) / dir[i], t1 = (half[i] - origin[i]) / dir[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) enter = t0, enterAxis = i, enterSign = dir[i] > 0.0f ? -1.0f : 1.0f;
    exit = std::min(exit, t1);
  }
  if (enterAxis < 0 || enter < 0.0f || enter > exit || enter > maxDistance) return std::nullopt;
  LocalRayHit hit;
  hit.distance = enter;
  hit.normal[enterAxis] = enterSign;
  return hit;
}

}  // namespace kb
