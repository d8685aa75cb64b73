#pragma once
// Placement of a scene object: local position / rotation / scale under a parent, children in sibling
// order, and world-space accessors (cached; setting a local value marks the subtree stale).

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kb {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : m_owner(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return m_owner; }

  // Local space (relative to the parent).
  Vec3 localPosition() const { return m_localPosition; }
  Quat localRotation() const { return m_localRotation; }
  Vec3 localScale() const { return m_localScale; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat r);
  void setLocalScale(Vec3 s);
  void setLocalEulerDegrees(Vec3 e) { setLocalRotation(eulerDegrees(e)); }

  // World space.
  Vec3 position() const;
  Quat rotation() const;
  /// World scale, ignoring shear from rotated non-uniform parents.
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat r);
  void setPositionAndRotation(Vec3 p, Quat r);
  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;
  /// Counts the times the world matrix was worked out afresh. While `worldUnchangedSince(v)` holds for a
  /// count `v` read earlier, nothing has moved, turned or scaled this transform or any parent since.
  std::uint32_t worldVersion() const { return m_worldVersion; }
  bool worldUnchangedSince(std::uint32_t version) const { return !m_dirty && m_worldVersion == version; }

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
  void rotate(Vec3 eulerDeg) { setLocalRotation(m_localRotation * eulerDegrees(eulerDeg)); }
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
  void markDirty();
  void detachFromParent();

  SceneObject& m_owner;
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
  Vec3 m_localPosition{0.0f};
  Quat m_localRotation{1, 0, 0, 0};
  Vec3 m_localScale{1.0f};
  mutable Mat4 m_world{1.0f};
  mutable bool m_dirty = true;
  mutable std::uint32_t m_worldVersion = 0;
};

}  // namespace kb
