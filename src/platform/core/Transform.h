#pragma once
// Placement of a scene object: local position / rotation / scale under a parent, children in sibling
// order, and world-space accessors.
//
// The placement values live in a TransformNode, held by the world's TransformStore in blocks: a tree built
// or cloned at once (a rig's parts) takes consecutive nodes, so posing a rig and reading its world matrices
// walks a few adjacent cache lines instead of one heap object per part. The world matrix is worked out
// when read: it is stale when the node's local values changed since, or when its parent's matrix was
// worked out afresh since (each node keeps the parent's count of fresh matrices it last used). Setting a
// local value therefore costs a store and a flag, whatever the size of the subtree below.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kb {

class SceneObject;

/// The placement of one transform. The first cache line holds what posing writes and what a world read
/// checks; the second the world matrix. `generation` changes when the owner is destroyed and when the
/// node is given back, so a holder of a node pointer (an animator's channel) can tell it still belongs to
/// the object it bound.
struct alignas(64) TransformNode {
  Vec3 localPosition{0.0f};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1.0f};
  TransformNode* parent = nullptr;
  std::uint32_t worldVersion = 0;   ///< times `world` was worked out afresh
  std::uint32_t parentVersion = 0;  ///< the parent's worldVersion when `world` was last worked out
  std::uint32_t generation = 0;
  bool dirty = true;  ///< local values changed since `world` was worked out
  mutable Mat4 world{1.0f};

  void setLocalPosition(Vec3 p) {
    localPosition = p;
    dirty = true;
  }
  void setLocalRotation(Quat r);
  void setLocalScale(Vec3 s) {
    localScale = s;
    dirty = true;
  }
  /// True when `world` would be worked out afresh on the next read.
  bool stale() const {
    for (const TransformNode* n = this; n; n = n->parent)
      if (n->dirty || (n->parent && n->parentVersion != n->parent->worldVersion)) return true;
    return false;
  }
  /// The world matrix, worked out for this node and its parents where stale.
  const Mat4& localToWorld();
};

/// Nodes in blocks that never move. Allocation takes a given-back node first, except inside a run
/// (`reserveRun`), which takes consecutive fresh nodes.
class TransformStore {
 public:
  TransformStore() = default;
  TransformStore(const TransformStore&) = delete;
  TransformStore& operator=(const TransformStore&) = delete;

  TransformNode* allocate();
  void release(TransformNode* node);
  /// The next `count` allocations are consecutive nodes of one block (when `count` fits in a block).
  void reserveRun(std::size_t count);
  /// Nodes handed out and not given back.
  std::size_t liveCount() const { return m_live; }

  static constexpr std::size_t kBlockNodes = 512;

 private:
  std::vector<std::unique_ptr<TransformNode[]>> m_blocks;
  std::size_t m_used = kBlockNodes;  // nodes taken from the last block
  std::size_t m_runLeft = 0;
  std::size_t m_live = 0;
  std::vector<TransformNode*> m_free;
};

class Transform {
 public:
  explicit Transform(SceneObject& owner);
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return m_owner; }

  // Local space (relative to the parent).
  Vec3 localPosition() const { return m_node->localPosition; }
  Quat localRotation() const { return m_node->localRotation; }
  Vec3 localScale() const { return m_node->localScale; }
  void setLocalPosition(Vec3 p) { m_node->setLocalPosition(p); }
  void setLocalRotation(Quat r) { m_node->setLocalRotation(r); }
  void setLocalScale(Vec3 s) { m_node->setLocalScale(s); }
  void setLocalEulerDegrees(Vec3 e) { setLocalRotation(eulerDegrees(e)); }

  // World space.
  Vec3 position() const;
  Quat rotation() const;
  /// World scale, ignoring shear from rotated non-uniform parents.
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat r);
  void setPositionAndRotation(Vec3 p, Quat r);
  const Mat4& localToWorld() const { return m_node->localToWorld(); }
  Mat4 worldToLocal() const;
  /// Counts the times the world matrix was worked out afresh. While `worldUnchangedSince(v)` holds for a
  /// count `v` read earlier, nothing has moved, turned or scaled this transform or any parent since.
  std::uint32_t worldVersion() const { return m_node->worldVersion; }
  bool worldUnchangedSince(std::uint32_t version) const {
    return m_node->worldVersion == version && !m_node->stale();
  }
  /// The placement data (for engine code that poses many transforms: it may keep the pointer while
  /// `node().generation` is what it read).
  TransformNode& node() const { return *m_node; }

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

  /// Turns so that forward looks along `worldDirection` (no-op for a zero direction).
  void lookAlong(Vec3 worldDirection, Vec3 up = kUp);
  void lookAt(Vec3 worldPoint, Vec3 up = kUp) { lookAlong(worldPoint - position(), up); }
  /// Rotates the world rotation toward `target` by at most `maxDegrees`.
  void rotateTowards(Quat target, float maxDegrees);
  /// Adds a local Euler rotation (degrees).
  void rotate(Vec3 eulerDeg) { setLocalRotation(m_node->localRotation * eulerDegrees(eulerDeg)); }
  void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }

  // Hierarchy.
  Transform* parent() const { return m_parent; }
  /// Re-parents (nullptr: to the root). With `keepWorld`, the world placement stays the same.
  /// Refused (with a log line) when it would make a cycle or cross between worlds.
  void setParent(Transform* parent, bool keepWorld = true);
  std::size_t childCount() const { return m_children.size(); }
  /// Child by sibling index; nullptr when out of range.
  Transform* child(std::size_t index) const {
    return index < m_children.size() ? m_children[index] : nullptr;
  }
  const std::vector<Transform*>& children() const { return m_children; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  /// Descendant by slash-separated path of names ("Body/Arm_R/Hand_R"); nullptr when not found.
  Transform* find(std::string_view path) const;
  /// Depth-first search of the whole subtree by name (not including this one).
  Transform* findDeep(std::string_view name) const;
  bool isChildOf(const Transform& ancestor) const;
  Transform& root();

 private:
  friend class SceneObject;
  friend class World;
  void detachFromParent();
  /// Sets the parent link without any placement change (cloning).
  void linkParent(Transform* parent);

  SceneObject& m_owner;
  TransformNode* m_node;
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
};

}  // namespace kb
