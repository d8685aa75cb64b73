/*
 * Stores each transform's local placement as the source of truth and derives world values from it
 * through the parent chain. Setters write a local value and mark the subtree stale, and
 * localToWorld() rebuilds the cached matrix on the next read, parents first. World-space setters
 * convert into the parent's space before storing, and re-parenting does the same when the object
 * has to stay in place. The order of a child list is the sibling order, which lookups by path or
 * name follow.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace kb {

void Transform::markDirty() {
  // The descendants of a stale transform are stale too: reading one refreshes its parents first.
  if (m_dirty) return;
  m_dirty = true;
  for (Transform* c : m_children) c->markDirty();
}

void Transform::setLocalPosition(Vec3 p) {
  m_localPosition = p;
  markDirty();
}
void Transform::setLocalRotation(Quat r) {
  // A quaternion that is not of unit length would bring scale into the matrix built from it.
  m_localRotation = glm::normalize(r);
  markDirty();
}
void Transform::setLocalScale(Vec3 s) {
  m_localScale = s;
  markDirty();
}

const Mat4& Transform::localToWorld() const {
  if (m_dirty) {
    // Scale acts first, then rotation, then translation: without rotation, scale 2 and position
    // (1,0,0) take the local point (1,0,0) to (3,0,0).
    Mat4 local = glm::translate(Mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                 glm::scale(Mat4(1.0f), m_localScale);
    m_world = m_parent ? m_parent->localToWorld() * local : local;
    m_dirty = false;
    // Counts rebuilds, not changes: a transform that was moved but not read since still has its
    // old count, which is why worldUnchangedSince() tests the stale flag too.
    ++m_worldVersion;
  }
  return m_world;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  Quat r = m_localRotation;
  // Multiplies the local rotations up the chain instead of reading the matrix, where scale is
  // mixed in. Nothing is cached, so the cost grows with depth.
  for (Transform* p = m_parent; p; p = p->m_parent) r = p->m_localRotation * r;
  return glm::normalize(r);
}

Vec3 Transform::lossyScale() const {
  Vec3 s = m_localScale;
  for (Transform* p = m_parent; p; p = p->m_parent) s *= p->m_localScale;
  return s;
}

void Transform::setPosition(Vec3 p) {
  if (m_parent) {
    m_localPosition = Vec3(m_parent->worldToLocal() * Vec4(p, 1.0f));
  } else {
    m_localPosition = p;
  }
  markDirty();
}

void Transform::setRotation(Quat r) {
  r = glm::normalize(r);
  m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * r) : r;
  markDirty();
}

// Both conversions depend only on the parent, so the order of the two calls does not matter.
void Transform::setPositionAndRotation(Vec3 p, Quat r) {
  setPosition(p);
  setRotation(r);
}

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 Transform::inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }

void Transform::lookAlong(Vec3 dir, Vec3 up) {
  if (glm::length(dir) < 1e-6f) return;
  setRotation(lookRotation(dir, up));
}

void Transform::rotateTowards(Quat target, float maxDegrees) {
  setRotation(kb::rotateTowards(rotation(), target, maxDegrees));
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->m_parent)
    if (p == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return *t;
}

void Transform::detachFromParent() {
  if (!m_parent) return;
  auto& sib = m_parent->m_children;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  m_parent = nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == m_parent) return;
  // isChildOf() starts at the transform itself, so this also refuses making it its own parent.
  if (parent && parent->isChildOf(*this)) {
    logError("SCENE: cannot parent '{}' under its own descendant '{}'", m_owner.name(),
             parent->m_owner.name());
    return;
  }
  if (parent && &parent->m_owner.world() != &m_owner.world()) {
    logError("SCENE: cannot parent '{}' under an object of another world", m_owner.name());
    return;
  }
  // The world placement must be read while the old parent is still linked.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  detachFromParent();
  m_parent = parent;
  if (parent) parent->m_children.push_back(this);
  if (keepWorld) {
    m_localPosition = parent ? Vec3(parent->worldToLocal() * Vec4(wp, 1.0f)) : wp;
    m_localRotation = parent ? glm::normalize(glm::inverse(parent->rotation()) * wr) : wr;
    Vec3 ps = parent ? parent->lossyScale() : Vec3(1.0f);
    // An axis on which the new parent's scale is 0 cannot be divided and takes the world scale as
    // it is. Otherwise a world scale of 6 under a parent of scale 2 gives a local scale of 3.
    m_localScale =
        Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  m_dirty = false;  // force markDirty to walk the subtree
  markDirty();
  m_owner.onParentChanged();
}

int Transform::siblingIndex() const {
  if (!m_parent) return m_owner.rootIndex();
  const auto& sib = m_parent->m_children;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!m_parent) return;
  auto& sib = m_parent->m_children;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so the count excludes this transform: among three siblings, index 5
  // becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// An empty path gives this transform itself, and empty or "." parts are skipped. The first live
// child with a matching name is followed without turning back: if two children are named "Body",
// the second is not tried when the rest of the path fails under the first.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->m_children)
      if (!c->m_owner.isDestroyed() && c->m_owner.name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::findDeep(std::string_view name) const {
  for (Transform* c : m_children) {
    if (!c->m_owner.isDestroyed() && c->m_owner.name() == name) return c;
    if (Transform* d = c->findDeep(name)) return d;
  }
  return nullptr;
}

}  // namespace kb
