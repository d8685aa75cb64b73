#pragma once
// Private to src/platform/physics: the Bullet side of PhysicsWorld, shared by its source files.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/CapsuleBoxAlgorithm.h"
#include "platform/physics/PhysicsWorld.h"

namespace kb {

inline btVector3 toBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// Kinematic bodies read their next pose from here at the start of a step.
struct KinematicMotion final : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& out) const override { out = pose; }
  void setWorldTransform(const btTransform&) override {}
};

/// Broadphase pairs only between colliding layers (group = layer bit, mask = matrix row) and only when a
/// dynamic body takes part: static/kinematic pairs never need the narrowphase; triggers are queried.
/// Two dynamic bodies do not pair when either is on a static-only layer.
struct LayerPairFilter final : btOverlapFilterCallback {
  const PhysicsLayers* layers = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

/// Shape built on the stack for one test, grown by `grow` metres. Holds whichever Bullet shape fits; the
/// shapes own no heap memory, so a probe costs no allocation.
class ProbeShape {
 public:
  ProbeShape(const ShapeDesc& shape, float grow);
  /// Capsule between two cap centres; `outPose` receives its centre and the rotation from y to its axis.
  ProbeShape(Vec3 a, Vec3 b, float radius, btTransform& outPose);
  ~ProbeShape() { m_shape->~btCollisionShape(); }
  ProbeShape(const ProbeShape&) = delete;
  ProbeShape& operator=(const ProbeShape&) = delete;

  const btCollisionShape& get() const { return *m_shape; }

 private:
  void makeSphere(float r);
  void makeCapsule(float r, float cylinder);
  void makeBox(btVector3 half);

  alignas(16) unsigned char m_storage[std::max({sizeof(btSphereShape), sizeof(btCapsuleShape),
                                                sizeof(btBoxShape)})];
  btCollisionShape* m_shape = nullptr;
};

struct BodySlot {
  uint32_t generation = 1;
  bool alive = false;
  bool inWorld = false;
  BodyDesc desc;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<KinematicMotion> motion;
  std::unique_ptr<btRigidBody> body;
  /// How the body was counted when it entered the world (see StaticBoxIndex): its layer then, and
  /// whether it went into the index.
  int worldLayer = 0;
  bool indexed = false;
};

/// The enabled static box bodies, bucketed by x in cells of fixed width, so a probe of the street's
/// environment reads a few flat entries instead of walking the broadphase tree, whose dynamic half holds
/// every unit. A probe may use it only when no body on a layer of its mask is anything else (a dynamic or
/// kinematic body, or another shape): PhysicsWorld::Impl counts those per layer as bodies enter and leave
/// the world. The candidates are the same bodies, with the same bounds, that the broadphase gives; every
/// query filters and orders them as before, so the answers do not change. Rebuilt on the first probe
/// after a static box entered, left or moved.
struct StaticBoxIndex {
  struct Entry {
    btVector3 lo, hi;  // the shape's bounds grown by kSlack
    btCollisionObject* object = nullptr;
    uint32_t slot = 0;
  };
  /// Bullet grows a body's broadphase bounds by its contact threshold (2 cm) after the first step; the
  /// entries are wider still, and each query tests the exact broadphase bounds after them.
  static constexpr float kSlack = 0.1f;
  static constexpr float kCell = 4.0f;  // metres along x
  /// At most this many cells: a street longer than that gets wider cells.
  static constexpr int kMaxCells = 4096;

  bool stale = true;
  float originX = 0.0f, cellWidth = kCell;
  std::vector<uint32_t> cellStart;  // cells + 1 offsets into `entries`
  std::vector<Entry> entries;       // per cell, in slot order
  std::vector<uint32_t> seen;       // per slot: the stamp of the last probe that took it
  uint32_t stamp = 0;

  void rebuild(const std::vector<BodySlot>& slots);
  /// Appends to `out` each indexed body whose bounds meet lo–hi, once, in no fixed order.
  void collect(const btVector3& lo, const btVector3& hi, std::vector<btCollisionObject*>& out);
};

/// True when a query reports the body in slot `index` (a Bullet user index, range-checked): its layer is
/// in `mask`, it is not a trigger when triggers are ignored, and `filter` accepts it.
inline bool queryAccepts(const std::vector<BodySlot>& slots, int index, uint32_t mask, QueryTriggers triggers,
                         QueryFilter filter) {
  if (index <= 0 || static_cast<size_t>(index) >= slots.size()) return false;
  const BodySlot& s = slots[index];
  return (mask & PhysicsLayers::bit(s.desc.layer)) &&
         !(triggers == QueryTriggers::Ignore && s.desc.isTrigger) &&
         filter(BodyId{static_cast<uint32_t>(index), s.generation});
}

struct PhysicsWorld::Impl {
  Impl(const PhysicsLayers& layerTable);
  ~Impl();

  // Bullet objects, in construction order.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  // Capsule–box contacts by the exact test, registered on the dispatcher in the constructor.
  CapsuleBoxAlgorithm::CreateFunc capsuleBox{false}, boxCapsule{true};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerPairFilter pairFilter;

  PhysicsLayers layers;
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  uint64_t steps = 0;
  QueryCounts queryCounts;
  int liveCount = 0;

  std::vector<BodySlot> slots;  // slot 0 unused so a null handle never matches
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> triggerSlots;  // every live trigger body, enabled or not

  // Bodies in the world per layer that are not in the static box index, and the layers that have any.
  int unindexed[PhysicsLayers::kCount] = {};
  uint32_t unindexedLayers = 0;
  StaticBoxIndex staticBoxes;
  /// Bookkeeping of the index as slot `index` enters or leaves the world.
  void enteredWorld(uint32_t index);
  void leftWorld(BodySlot& s);

  // Query and trigger buffers, reused.
  btCollisionObject probe;
  btNodeStack nodeStack;
  std::vector<btCollisionObject*> candidates;
  std::vector<BodyId> results;
  std::vector<BodyId> triggerHits;
  std::vector<TriggerContact> overlaps, previousOverlaps, enters, exits;

  /// True while `id` names a live body.
  bool valid(BodyId id) const {
    return id.index > 0 && id.index < slots.size() && slots[id.index].alive &&
           slots[id.index].generation == id.generation;
  }
  /// The live slot of `id`, or nullptr after one log line naming `what`.
  BodySlot* find(BodyId id, const char* what);
  const BodySlot* find(BodyId id, const char* what) const;
  BodyId idOf(uint32_t index) const { return BodyId{index, slots[index].generation}; }

  /// Bullet pose of the shape: body pose followed by the shape centre offset.
  static btTransform shapePose(const BodyDesc& d);
  /// Sanitised copy of a description (logs what it fixes).
  static BodyDesc sanitise(const BodyDesc& d);
  static std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& s);

  /// Re-applies the description to the Bullet body (flags, mass, filters) and puts it in or out of the
  /// world. Structural changes go through removal and re-insertion: Bullet's recommended way, and it
  /// rebuilds the broadphase pairs at once.
  void apply(uint32_t index);
  void removeFromWorld(BodySlot& s);
  /// The body pose as the description sees it (dynamic bodies move on their own).
  void readPose(BodySlot& s) const;

  /// Bodies touching `shape` at `pose`, sorted, into `out`. `exclude` is a slot index to skip (0 = none).
  void overlap(const btCollisionShape& shape, const btTransform& pose, uint32_t mask, QueryTriggers triggers,
               uint32_t exclude, std::vector<BodyId>& out, QueryFilter filter = {});
  /// overlap() for a sphere or capsule probe: the segment a–b swept by `radius`, tested exactly against
  /// box, sphere and capsule bodies (ShapeDistance.h); Bullet for any other shape.
  void overlapRound(Vec3 a, Vec3 b, float radius, uint32_t mask, QueryTriggers triggers,
                    std::vector<BodyId>& out, QueryFilter filter);
  /// raycast() of a thin ray: the broadphase leaves under the ray's bounds, boxes by an exact slab test,
  /// other shapes by Bullet one by one. `dir` is unit length.
  std::optional<RayHit> shortRaycast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask,
                                     QueryTriggers triggers, QueryFilter filter);
  /// A ray whose bounds are at most this wide (metres) across their two narrower axes takes
  /// shortRaycast(): a short probe, or a long one along an axis (ground and shadow rays straight down).
  /// Others walk Bullet's broadphase tree, whose ray traversal beats collecting every leaf under a long
  /// slanted ray's bounds.
  static constexpr float kShortRay = 4.0f;
  static bool thinRay(Vec3 span) {
    float e[3] = {std::fabs(span.x), std::fabs(span.y), std::fabs(span.z)};
    std::sort(e, e + 3);
    return e[1] <= kShortRay;
  }
  /// Broadphase leaves whose bounds meet lo–hi, into `candidates`; from the static box index instead when
  /// every body on the layers of `mask` is in it.
  void collect(const btVector3& lo, const btVector3& hi, uint32_t mask);
  void updateTriggers();
};

}  // namespace kb
