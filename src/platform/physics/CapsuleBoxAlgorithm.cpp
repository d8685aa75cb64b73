#include "platform/physics/CapsuleBoxAlgorithm.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/ShapeDistance.h"

namespace kb {

namespace {

/// A contact of the point `p` (box frame) swept by `radius` with the box: the point on the box, the
/// normal from the box toward p, and the signed distance between the surfaces (negative: overlap).
struct BoxContact {
  Vec3 onBox{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
};

BoxContact contactOf(Vec3 p, Vec3 half, float radius) {
  BoxContact c;
  const Vec3 q = glm::clamp(p, -half, half);
  const Vec3 gap = p - q;
  const float d = glm::length(gap);
  if (d > 1e-6f) {
    c.onBox = q;
    c.normal = gap / d;
    c.distance = d - radius;
    return c;
  }
  // Inside (or on) the box: out through the nearest face.
  int axis = 0;
  float least = half.x - std::fabs(p.x);
  for (int i = 1; i < 3; ++i) {
    const float room = half[i] - std::fabs(p[i]);
    if (room < least) least = room, axis = i;
  }
  const float side = p[axis] < 0.0f ? -1.0f : 1.0f;
  c.normal = Vec3(0.0f);
  c.normal[axis] = side;
  c.onBox = p;
  c.onBox[axis] = side * half[axis];
  c.distance = -least - radius;
  return c;
}

}  // namespace

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(btPersistentManifold* manifold,
                                         const btCollisionAlgorithmConstructionInfo& info,
                                         const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                         bool boxFirst)
    : btActivatingCollisionAlgorithm(info, a, b), m_manifold(manifold), m_boxFirst(boxFirst) {
  const btCollisionObject* capsule = (boxFirst ? b : a)->getCollisionObject();
  const btCollisionObject* box = (boxFirst ? a : b)->getCollisionObject();
  if (!m_manifold && m_dispatcher->needsCollision(capsule, box)) {
    m_manifold = m_dispatcher->getNewManifold(capsule, box);
    m_ownManifold = true;
  }
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
  if (m_ownManifold && m_manifold) m_dispatcher->releaseManifold(m_manifold);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* a,
                                           const btCollisionObjectWrapper* b, const btDispatcherInfo&,
                                           btManifoldResult* result) {
  if (!m_manifold) return;
  const btCollisionObjectWrapper* capsuleWrap = m_boxFirst ? b : a;
  const btCollisionObjectWrapper* boxWrap = m_boxFirst ? a : b;
  const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
  const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
  result->setPersistentManifold(m_manifold);

  // The capsule's axis in the box's frame.
  const btTransform& boxPose = boxWrap->getWorldTransform();
  const btTransform& capsulePose = capsuleWrap->getWorldTransform();
  btVector3 axis(0, 0, 0);
  axis[capsule->getUpAxis()] = capsule->getHalfHeight();
  const btTransform toBox = boxPose.inverse() * capsulePose;
  const Vec3 top = fromBt(toBox(axis)), bottom = fromBt(toBox(-axis));
  const Vec3 half = fromBt(box->getHalfExtentsWithoutMargin());
  const float radius = capsule->getRadius();
  const float reach = m_manifold->getContactBreakingThreshold();

  // One contact at each cap and one where the axis comes closest, unless that is a cap: a capsule
  // standing on a floor gets one point under it, one lying on it two, one leaning on an edge three.
  Vec3 points[3] = {bottom, top, bottom};
  int count = 2;
  const float t = segmentBoxClosestT(bottom, top, half);
  if (t > 1e-3f && t < 1.0f - 1e-3f) points[count++] = bottom + t * (top - bottom);
  const btMatrix3x3& basis = boxPose.getBasis();
  for (int i = 0; i < count; ++i) {
    const BoxContact c = contactOf(points[i], half, radius);
    if (c.distance > reach) continue;
    result->addContactPoint(basis * toBt(c.normal), boxPose(toBt(c.onBox)), c.distance);
  }
  if (m_ownManifold) result->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* a,
    const btCollisionObjectWrapper* b) {
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
  return new (memory) CapsuleBoxAlgorithm(nullptr, info, a, b, m_swapped);
}

}  // namespace kb
