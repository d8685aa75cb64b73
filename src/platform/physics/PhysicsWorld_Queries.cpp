// PhysicsWorld: overlap queries, ray casts and the trigger lists.

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/ShapeDistance.h"

namespace kb {

namespace {

/// Broadphase leaves touched by a volume, without the per-call stack Bullet's aabbTest allocates.
struct LeafCollector final : btDbvt::ICollide {
  std::vector<btCollisionObject*>* out = nullptr;
  void Process(const btDbvtNode* leaf) override {
    auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
    // Bullet's collision world stores the collision object as each proxy's client pointer, which
    // is what makes this cast valid.
    out->push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
};

/// True once any contact point is touching or penetrating.
struct TouchProbe final : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  // Bullet also reports points that are near but still apart, with a positive distance, so the
  // sign is tested here. Bullet ignores the returned value.
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0.0f) touching = true;
    return 0;
  }
};

/// Closest ray hit among bodies of the mask; filters on our own layer and trigger data, not Bullet groups.
struct RayProbe final : btCollisionWorld::ClosestRayResultCallback {
  RayProbe(const btVector3& from, const btVector3& to, const std::vector<BodySlot>& slots, uint32_t mask,
           QueryTriggers triggers, QueryFilter filter)
      : ClosestRayResultCallback(from, to),
        m_slots(slots),
        m_mask(mask),
        m_triggers(triggers),
        m_filter(filter) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return queryAccepts(m_slots, obj->getUserIndex(), m_mask, m_triggers, m_filter);
  }
  // Held by reference, so the probe must not outlive the slot list or see it resized; raycast()
  // keeps it on the stack for one call.
  const std::vector<BodySlot>& m_slots;
  uint32_t m_mask;
  QueryTriggers m_triggers;
  QueryFilter m_filter;
};

}  // namespace

// [SECTION] Probe shapes --------------------------------------------------------------------------------

ProbeShape::ProbeShape(const ShapeDesc& shape, float grow) {
  switch (shape.type) {
    case ShapeType::Sphere:
      makeSphere(shape.radius + grow);
      break;
    case ShapeType::Capsule: {
      // `height` counts both caps, so the cylinder is what remains between the cap centres. With
      // height 2 and radius 0.5 it is 1; growth then goes into the radius alone, which moves the
      // whole surface out evenly. With height 0.8 the result is -0.2 and a sphere takes over.
      const float cylinder = shape.height - 2.0f * shape.radius;
      if (cylinder <= 0.0f) {
        makeSphere(shape.radius + grow);
      } else {
        makeCapsule(shape.radius + grow, cylinder);
      }
      break;
    }
    case ShapeType::Box:
      // `size` holds full edge lengths, so it is halved before `grow` is added on each side.
      makeBox(toBt(shape.size * 0.5f + grow));
      break;
  }
}

ProbeShape::ProbeShape(Vec3 a, Vec3 b, float radius, btTransform& outPose) {
  const btVector3 axis = toBt(b - a);
  const float length = axis.length();
  outPose.setOrigin(toBt((a + b) * 0.5f));
  // Points this close give no usable axis, and dividing by their distance below could yield NaN,
  // so the capsule collapses to a sphere with no rotation.
  if (length < 1e-6f) {
    makeSphere(radius);
    outPose.setRotation(btQuaternion::getIdentity());
    return;
  }
  // Bullet measures a capsule's height between the cap centres, so the segment length goes in
  // unchanged.
  makeCapsule(radius, length);
  outPose.setRotation(shortestArcQuat(btVector3(0, 1, 0), axis / length));
}

// Placement new into the member buffer: nothing is freed, and the destructor ends the shape's life
// by an explicit call. `m_shape` points into this very object, which is why copying is deleted.
void ProbeShape::makeSphere(float r) { m_shape = new (m_storage) btSphereShape(r); }
void ProbeShape::makeCapsule(float r, float cylinder) {
  m_shape = new (m_storage) btCapsuleShape(r, cylinder);
}
void ProbeShape::makeBox(btVector3 half) {
  auto* box = new (m_storage) btBoxShape(half);
  box->setMargin(0.0f);  // sharp edges, as the bodies' boxes
  m_shape = box;
}

// [SECTION] Overlaps ------------------------------------------------------------------------------------

void PhysicsWorld::Impl::overlap(const btCollisionShape& shape, const btTransform& pose, uint32_t mask,
                                 QueryTriggers triggers, uint32_t exclude, std::vector<BodyId>& out,
                                 QueryFilter filter) {
  // Runs from cheap to costly: collect() fills `candidates`, then come the slot filter, the exact
  // bounds and finally Bullet's contact test. `candidates` is shared by the queries, so `filter`
  // must not start another query on this world while the loop walks it.
  out.clear();
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(pose);
  btVector3 lo, hi;
  shape.getAabb(pose, lo, hi);

  collect(lo, hi, mask);
  for (btCollisionObject* obj : candidates) {
    const int index = obj->getUserIndex();
    // An `exclude` of 0 removes nothing extra, since queryAccepts() refuses index 0 anyway. It
    // also refuses negative and out-of-range indices, so the casts and slot lookups below are in
    // range.
    if (static_cast<uint32_t>(index) == exclude || !queryAccepts(slots, index, mask, triggers, filter))
      continue;
    const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
    // Both candidate sources can hold bounds wider than the body's own, so the proxy's bounds
    // decide before the contact test is paid for.
    if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
    TouchProbe touch;
    world.contactPairTest(&probe, obj, touch);
    if (touch.touching) out.push_back(idOf(static_cast<uint32_t>(index)));
  }
  // Candidates arrive in tree or cell order; sorting makes the result independent of it.
  std::sort(out.begin(), out.end());
  // The shape belongs to the caller and may sit on its stack, so the shared probe must not keep
  // the pointer.
  probe.setCollisionShape(nullptr);
}

void PhysicsWorld::Impl::collect(const btVector3& lo, const btVector3& hi, uint32_t mask) {
  candidates.clear();
  // One unindexed body on a requested layer is enough to need the tree. If only layer 5 has such
  // bodies, a mask of layers 0 and 3 uses the index; once a dynamic body enters layer 3, the same
  // mask walks the tree.
  if ((mask & unindexedLayers) == 0) {
    if (staticBoxes.stale) staticBoxes.rebuild(slots);
    staticBoxes.collect(lo, hi, candidates);
    return;
  }
  LeafCollector collector;
  collector.out = &candidates;
  const btDbvtVolume volume = btDbvtVolume::FromMM(lo, hi);
  // The broadphase keeps moving and settled proxies in two separate trees, so both are searched.
  // `nodeStack` is reused to avoid an allocation per query.
  for (btDbvt& set : broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, volume, nodeStack, collector);
}

// [SECTION] Static box index --------------------------------------------------------------------------

void StaticBoxIndex::rebuild(const std::vector<BodySlot>& slots) {
  stale = false;
  entries.clear();
  // A single offset means zero cells, which is how collect() recognises an empty index if no box
  // is found below.
  cellStart.assign(1, 0);
  // Sized to the slots, so an entry's slot number can index it directly. Clearing it together with
  // `stamp` keeps marks from earlier probes from matching new ones.
  seen.assign(slots.size(), 0);
  stamp = 0;
  std::vector<Entry> boxes;
  float minX = 0.0f, maxX = 0.0f;
  for (uint32_t i = 1; i < slots.size(); ++i) {
    const BodySlot& s = slots[i];
    if (!s.alive || !s.inWorld || !s.indexed) continue;
    Entry e;
    s.shape->getAabb(s.body->getWorldTransform(), e.lo, e.hi);
    e.lo -= btVector3(kSlack, kSlack, kSlack);
    e.hi += btVector3(kSlack, kSlack, kSlack);
    e.object = s.body.get();
    e.slot = i;
    // The first box sets the span outright; otherwise the initial zeros would stretch it to x = 0
    // for a street lying far from there.
    minX = boxes.empty() ? e.lo.x() : std::min(minX, e.lo.x());
    maxX = boxes.empty() ? e.hi.x() : std::max(maxX, e.hi.x());
    boxes.push_back(e);
  }
  if (boxes.empty()) return;
  originX = minX;
  // A 400 m span keeps 4 m cells and gets 101 of them. A 20480 m span needs 5 m cells; the count
  // comes to 4097 and is clamped to 4096, and cellOf() puts the far edge into the last cell.
  cellWidth = std::max(kCell, (maxX - minX) / static_cast<float>(kMaxCells));
  const int cells = std::clamp(static_cast<int>((maxX - minX) / cellWidth) + 1, 1, kMaxCells);
  auto cellOf = [&](float x) {
    return std::clamp(static_cast<int>((x - originX) / cellWidth), 0, cells - 1);
  };
  std::vector<uint32_t> counts(static_cast<size_t>(cells), 0);
  // A box is counted in each cell it spans: with the origin at 0, one from x = 3 to x = 9 counts
  // in cells 0, 1 and 2.
  for (const Entry& e : boxes)
    for (int c = cellOf(e.lo.x()); c <= cellOf(e.hi.x()); ++c) ++counts[static_cast<size_t>(c)];
  cellStart.assign(static_cast<size_t>(cells) + 1, 0);
  // Running sums turn the counts into offsets: counts 2, 0, 1 give 0, 2, 2, 3, so cell 1 is empty
  // and cell 2 holds entry 2.
  for (int c = 0; c < cells; ++c)
    cellStart[static_cast<size_t>(c) + 1] =
        cellStart[static_cast<size_t>(c)] + counts[static_cast<size_t>(c)];
  entries.resize(cellStart.back());
  // `fill` holds the next free position of each cell. The loop below must visit the same cells as
  // the counting loop, or entries would spill into a neighbouring cell.
  std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
  for (const Entry& e : boxes)
    for (int c = cellOf(e.lo.x()); c <= cellOf(e.hi.x()); ++c) entries[fill[static_cast<size_t>(c)]++] = e;
}

void StaticBoxIndex::collect(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out) {
  const int cells = static_cast<int>(cellStart.size()) - 1;
  if (cells <= 0) return;
  // Bounds outside the indexed span meet nothing there; clamp so the end cells still see their boxes.
  const float a = (lo.x() - originX) / cellWidth, b = (hi.x() - originX) / cellWidth;
  // Written as negated comparisons so that NaN bounds also return here, before the conversions to
  // int.
  if (!(b >= 0.0f) || !(a < static_cast<float>(cells))) return;
  // Clamping happens in float, before the cast, so a very wide probe cannot overflow the int.
  const int first = static_cast<int>(std::max(a, 0.0f));
  const int last = static_cast<int>(std::min(b, static_cast<float>(cells - 1)));
  // Within one cell a box appears only once, so the duplicate check is needed only when the probe
  // spans several cells.
  const bool once = first == last;
  // When the counter wraps to 0, old marks could equal new stamps, so they are wiped and counting
  // restarts at 1; 0 stays reserved for slots not yet taken.
  if (!once && ++stamp == 0) {
    std::fill(seen.begin(), seen.end(), 0);
    stamp = 1;
  }
  for (int c = first; c <= last; ++c) {
    for (uint32_t k = cellStart[static_cast<size_t>(c)]; k < cellStart[static_cast<size_t>(c) + 1]; ++k) {
      const Entry& e = entries[k];
      if (!TestAabbAgainstAabb2(lo, hi, e.lo, e.hi)) continue;
      if (!once) {
        if (seen[e.slot] == stamp) continue;
        seen[e.slot] = stamp;
      }
      out.push_back(e.object);
    }
  }
}

// The layer is recorded at entry because the description may change before the body leaves, and
// leftWorld() must decrement the same counter. The layer's bit is set only when its count goes
// from 0 to 1. Static box triggers are indexed too; queryAccepts() sorts them out per query.
void PhysicsWorld::Impl::enteredWorld(uint32_t index) {
  BodySlot& s = slots[index];
  s.worldLayer = s.desc.layer;
  s.indexed = s.desc.motion == MotionType::Static && s.desc.shape.type == ShapeType::Box;
  if (s.indexed) {
    staticBoxes.stale = true;
  } else if (unindexed[s.worldLayer]++ == 0) {
    unindexedLayers |= PhysicsLayers::bit(s.worldLayer);
  }
}

// Must balance exactly one enteredWorld() call. With two unindexed bodies on a layer, the first to
// leave takes the count to 1 and keeps the bit; the second takes it to 0 and clears it. For a box,
// the stale mark also keeps the next probe from reading entries that point to a departed body.
void PhysicsWorld::Impl::leftWorld(BodySlot& s) {
  if (s.indexed) {
    staticBoxes.stale = true;
  } else if (--unindexed[s.worldLayer] == 0) {
    unindexedLayers &= ~PhysicsLayers::bit(s.worldLayer);
  }
  s.indexed = false;
}

namespace {

/// Squared distance between the segment a–b (world) and the body's shape, or a negative value when the
/// shape is not one of the three that have an exact test.
float roundDistanceSq(const btCollisionObject& obj, const btVector3& a, const btVector3& b,
                      float& shapeRadius) {
  // A rigid transform keeps distances, so moving the segment into body space leaves the result
  // unchanged while the shape becomes centred and axis-aligned.
  const btTransform inverse = obj.getWorldTransform().inverse();
  const Vec3 la = fromBt(inverse(a)), lb = fromBt(inverse(b));
  const btCollisionShape* shape = obj.getCollisionShape();
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      shapeRadius = 0.0f;
      return segmentBoxDistanceSq(
          la, lb, fromBt(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithoutMargin()));
    case SPHERE_SHAPE_PROXYTYPE:
      shapeRadius = static_cast<const btSphereShape*>(shape)->getRadius();
      // A sphere is a segment of zero length at the centre; its radius goes back separately, for
      // the caller to add to its limit.
      return segmentSegmentDistanceSq(la, lb, Vec3(0.0f), Vec3(0.0f));
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      shapeRadius = capsule->getRadius();
      // Half the distance between the cap centres, without the radius, so the two points below are
      // the cap centres.
      const float h = capsule->getHalfHeight();  // Y-up capsules only (ours)
      return segmentSegmentDistanceSq(la, lb, Vec3(0.0f, -h, 0.0f), Vec3(0.0f, h, 0.0f));
    }
    default:
      // A squared distance cannot be negative, so the caller can take this as the sign to use
      // Bullet instead.
      return -1.0f;
  }
}

}  // namespace

void PhysicsWorld::Impl::overlapRound(Vec3 a, Vec3 b, float radius, uint32_t mask, QueryTriggers triggers,
                                      std::vector<BodyId>& out, QueryFilter filter) {
  out.clear();
  const float reach = radius + kTouchTolerance;
  const btVector3 lo = toBt(glm::min(a, b) - Vec3(reach)), hi = toBt(glm::max(a, b) + Vec3(reach));
  const btVector3 ba = toBt(a), bb = toBt(b);
  collect(lo, hi, mask);
  for (btCollisionObject* obj : candidates) {
    const int index = obj->getUserIndex();
    if (!queryAccepts(slots, index, mask, triggers, filter)) continue;
    const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
    float shapeRadius = 0.0f;
    const float d2 = roundDistanceSq(*obj, ba, bb, shapeRadius);
    bool touching = false;
    if (d2 >= 0.0f) {
      // The shapes touch when the distance between their cores is at most the sum of the radii. A
      // probe of radius 0.5 against a sphere of 0.25 reaches 0.75 plus the tolerance; comparing
      // squares saves the root.
      const float limit = reach + shapeRadius;
      touching = d2 <= limit * limit;
    } else {
      btTransform pose;
      // The constructor fills `pose`, so it must run before the pose is read. The shape dies with
      // this block, hence the reset of the probe's pointer below.
      const ProbeShape probeShape(a, b, reach, pose);
      probe.setCollisionShape(const_cast<btCollisionShape*>(&probeShape.get()));
      probe.setWorldTransform(pose);
      TouchProbe touch;
      world.contactPairTest(&probe, obj, touch);
      probe.setCollisionShape(nullptr);
      touching = touch.touching;
    }
    if (touching) out.push_back(idOf(static_cast<uint32_t>(index)));
  }
  std::sort(out.begin(), out.end());
}

std::span<const BodyId> PhysicsWorld::overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, uint32_t mask,
                                                 QueryTriggers triggers, QueryFilter filter) {
  Impl& w = *m_impl;
  ++w.queryCounts.boxes;
  // The returned span views this shared buffer, which the next overlap query clears, so a caller
  // that needs the bodies longer must copy them.
  w.results.clear();
  const float qlen = glm::length(rotation);
  // Zero extents are allowed, as the tolerance still gives the box some thickness. The rotation
  // need not be unit length because it is divided by `qlen`, but one near zero has no direction to
  // recover.
  if (!finite(centre) || !finite(halfExtents) || halfExtents.x < 0 || halfExtents.y < 0 ||
      halfExtents.z < 0 || !std::isfinite(qlen) || qlen < 1e-6f) {
    logError("PHYSICS: overlapBox with a bad centre, size or rotation, no result");
    return {};
  }
  const ProbeShape shape(ShapeDesc::box(Vec3(0.0f), halfExtents * 2.0f), kTouchTolerance);
  const btTransform pose(toBt(rotation / qlen), toBt(centre));
  w.overlap(shape.get(), pose, mask, triggers, 0, w.results, filter);
  return w.results;
}

std::span<const BodyId> PhysicsWorld::overlapSphere(Vec3 centre, float radius, uint32_t mask,
                                                    QueryTriggers triggers, QueryFilter filter) {
  Impl& w = *m_impl;
  ++w.queryCounts.spheres;
  w.results.clear();
  if (!finite(centre) || !std::isfinite(radius) || radius < 0.0f) {
    logError("PHYSICS: overlapSphere with a bad centre or radius {}, no result", radius);
    return {};
  }
  // A sphere is the capsule whose two ends coincide, so both queries share one exact test.
  w.overlapRound(centre, centre, radius, mask, triggers, w.results, filter);
  return w.results;
}

std::span<const BodyId> PhysicsWorld::overlapCapsule(Vec3 a, Vec3 b, float radius, uint32_t mask,
                                                     QueryTriggers triggers, QueryFilter filter) {
  Impl& w = *m_impl;
  ++w.queryCounts.capsules;
  w.results.clear();
  if (!finite(a) || !finite(b) || !std::isfinite(radius) || radius < 0.0f) {
    logError("PHYSICS: overlapCapsule with bad points or radius {}, no result", radius);
    return {};
  }
  w.overlapRound(a, b, radius, mask, triggers, w.results, filter);
  return w.results;
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                                            QueryTriggers triggers, QueryFilter filter) {
  Impl& w = *m_impl;
  ++w.queryCounts.rays;
  // A non-finite direction is given length 0, so the check below refuses it together with the zero
  // vector.
  const float len = finite(direction) ? glm::length(direction) : 0.0f;
  if (!finite(origin) || len < 1e-6f || !std::isfinite(maxDistance) || maxDistance < 0.0f) {
    logError("PHYSICS: raycast with a bad origin, direction or length {}, no hit", maxDistance);
    return std::nullopt;
  }
  if (maxDistance == 0.0f) return std::nullopt;
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction / len * maxDistance);
  // The middle of the three sorted spans decides: (10, 0, 3) has 3 and takes the short path, while
  // (10, 0, 6) has 6 and goes through Bullet's tree.
  if (Impl::thinRay(direction / len * maxDistance))
    return w.shortRaycast(origin, direction / len, maxDistance, mask, triggers, filter);
  RayProbe ray(from, to, w.slots, mask, triggers, filter);
  w.world.rayTest(from, to, ray);
  if (!ray.hasHit()) return std::nullopt;
  const int index = ray.m_collisionObject->getUserIndex();
  RayHit hit;
  hit.body = w.idOf(static_cast<uint32_t>(index));
  hit.point = fromBt(ray.m_hitPointWorld);
  // A near-zero normal cannot be normalised, so it is reported as zero rather than NaN.
  hit.normal =
      fromBt(ray.m_hitNormalWorld.fuzzyZero() ? btVector3(0, 0, 0) : ray.m_hitNormalWorld.normalized());
  // Bullet gives the hit as a fraction of the ray: 0.25 of an 8 m ray is 2 m.
  hit.distance = ray.m_closestHitFraction * maxDistance;
  return hit;
}

std::optional<RayHit> PhysicsWorld::Impl::shortRaycast(Vec3 origin, Vec3 dir, float maxDistance,
                                                       uint32_t mask, QueryTriggers triggers,
                                                       QueryFilter filter) {
  const Vec3 end = origin + dir * maxDistance;
  const btVector3 lo = toBt(glm::min(origin, end)), hi = toBt(glm::max(origin, end));
  const btVector3 from = toBt(origin), to = toBt(end);
  collect(lo, hi, mask);
  std::optional<RayHit> best;
  int bestIndex = 0;
  for (btCollisionObject* obj : candidates) {
    const int index = obj->getUserIndex();
    if (!queryAccepts(slots, index, mask, triggers, filter)) continue;
    const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
    const btTransform& pose = obj->getWorldTransform();
    const btCollisionShape* shape = obj->getCollisionShape();
    float distance = 0.0f;
    Vec3 normal(0.0f);
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btTransform inverse = pose.inverse();
      const Vec3 localOrigin = fromBt(inverse(from));
      // Only the rotation applies to a direction. It stays unit length, so the distance found in
      // box space is also the world distance.
      const Vec3 localDir = fromBt(inverse.getBasis() * toBt(dir));
      const auto hit = rayBox(localOrigin, localDir, maxDistance,
                              fromBt(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithoutMargin()));
      if (!hit) continue;
      distance = hit->distance;
      normal = fromBt(pose.getBasis() * toBt(hit->normal));
    } else {
      // A fresh callback per body, so each hit is judged by the distance and slot rule below
      // rather than by what an earlier body left behind.
      btCollisionWorld::ClosestRayResultCallback single(from, to);
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), obj, shape, pose, single);
      if (!single.hasHit()) continue;
      distance = single.m_closestHitFraction * maxDistance;
      normal = fromBt(single.m_hitNormalWorld.fuzzyZero() ? btVector3(0, 0, 0)
                                                          : single.m_hitNormalWorld.normalized());
    }
    // The nearest hit; on a tie the lower slot, so the answer never depends on the broadphase's order.
    if (best && (distance > best->distance || (distance == best->distance && index > bestIndex))) continue;
    best = RayHit{idOf(static_cast<uint32_t>(index)), origin + dir * distance, normal, distance};
    bestIndex = index;
  }
  return best;
}

// [SECTION] Triggers ------------------------------------------------------------------------------------

void PhysicsWorld::Impl::updateTriggers() {
  // Last step's sorted list becomes the reference, and its old buffer is reused for the new one.
  // This must come before `overlaps` is cleared, or the differences below would have nothing to
  // compare with.
  previousOverlaps.swap(overlaps);
  overlaps.clear();
  for (const uint32_t index : triggerSlots) {
    const BodySlot& s = slots[index];
    // A trigger outside the world searches for nothing, so pairs found only through it show up in
    // `exits`.
    if (!s.inWorld) continue;
    const ProbeShape shape(s.desc.shape, kTouchTolerance);
    // The trigger's own slot is excluded so it does not report itself. Hits go to `triggerHits`,
    // leaving `results` and the spans handed out from it alone.
    overlap(shape.get(), s.body->getWorldTransform(), layers.collisionMask(s.desc.layer),
            QueryTriggers::Include, index, triggerHits);
    const BodyId self = idOf(index);
    for (const BodyId other : triggerHits) {
      // Two triggers can find each other, once in each one's pass. For triggers A < B both passes
      // store {A, B}, and unique() drops the repeat; with a solid body the trigger comes first.
      const bool otherFirst = slots[other.index].desc.isTrigger && other < self;
      overlaps.push_back(otherFirst ? TriggerContact{other, self} : TriggerContact{self, other});
    }
  }
  // Both unique() and set_difference() rely on this order, and the next step relies on it again
  // through `previousOverlaps`.
  std::sort(overlaps.begin(), overlaps.end());
  overlaps.erase(std::unique(overlaps.begin(), overlaps.end()), overlaps.end());
  enters.clear();
  exits.clear();
  // With {P, Q} before and {Q, R} now, R is an enter and P an exit. An exit may name a body that
  // has since been destroyed, so its handle needs checking before use.
  std::set_difference(overlaps.begin(), overlaps.end(), previousOverlaps.begin(), previousOverlaps.end(),
                      std::back_inserter(enters));
  std::set_difference(previousOverlaps.begin(), previousOverlaps.end(), overlaps.begin(), overlaps.end(),
                      std::back_inserter(exits));
}

}  // namespace kb
