#pragma once
// Private to src/platform/physics: contacts between a capsule and a box for Bullet's dispatcher. Bullet
// pairs them with its general convex algorithm (GJK), an iteration that was a quarter of a crowd's
// simulation cost, for characters standing on floors and walking into walls. This one finds the
// closest points exactly (ShapeDistance.h) and reports one contact per cap and one at the closest point.

#include <btBulletCollisionCommon.h>

namespace kb {

class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& info,
                      const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, bool boxFirst);
  ~CapsuleBoxAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;  // no continuous collision: bodies here are slow next to their size
  }
  void getAllContactManifolds(btManifoldArray& out) override {
    if (m_manifold && m_ownManifold) out.push_back(m_manifold);
  }

  /// Registered for (capsule, box) with `boxFirst` false and for (box, capsule) with it true.
  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(bool boxFirst) { m_swapped = boxFirst; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override;
  };

 private:
  btPersistentManifold* m_manifold = nullptr;
  bool m_ownManifold = false;
  bool m_boxFirst = false;
};

}  // namespace kb
