/*
 * Places scene objects in a tree and works out their world matrices on demand. Nodes come from a
 * store that hands out recycled nodes or, during a reserved run, consecutive fresh ones. Writers
 * store local values and mark the node dirty; a later read climbs to the top, rebuilds what is
 * stale on the way down and raises a version that tells children to follow. Parent links exist
 * twice, between transforms and between their nodes, and linkParent and detachFromParent change
 * both together.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace kb {

// [SECTION] Nodes and their store

void TransformNode::setLocalRotation(Quat r) {
  localRotation = glm::normalize(r);
  dirty = true;
}

const Mat4& TransformNode::localToWorld() {
  if (parent) {
    // The parent is refreshed first, so its version is current when compared. If it went from 3 to
    // 4 while this node noted 3, the matrix is rebuilt although no local value changed here.
    const Mat4& above = parent->localToWorld();
    if (!dirty && parentVersion == parent->worldVersion) return world;
    parentVersion = parent->worldVersion;
    world = above * (glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                     glm::scale(Mat4(1.0f), localScale));
  } else {
    if (!dirty) return world;
    world = glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
            glm::scale(Mat4(1.0f), localScale);
  }
  dirty = false;
  ++worldVersion;
  return world;
}

TransformNode* TransformStore::allocate() {
  TransformNode* n = nullptr;
  // Inside a run the free list is passed over, since a recycled node would break the row of
  // neighbours.
  if (m_runLeft == 0 && !m_free.empty()) {
    n = m_free.back();
    m_free.pop_back();
  } else {
    if (m_used == kBlockNodes) {
      m_blocks.push_back(std::make_unique<TransformNode[]>(kBlockNodes));
      m_used = 0;
    }
    n = &m_blocks.back()[m_used++];
    if (m_runLeft > 0) --m_runLeft;
  }
  // The reset below would put the generation back to 0, and a pointer kept from an earlier use
  // could then match it.
  const std::uint32_t generation = n->generation;
  *n = TransformNode{};
  n->generation = generation;
  ++m_live;
  return n;
}

void TransformStore::release(TransformNode* node) {
  if (!node) return;
  ++node->generation;
  node->parent = nullptr;
  m_free.push_back(node);
  --m_live;
}

void TransformStore::reserveRun(std::size_t count) {
  m_runLeft = 0;
  if (count == 0 || count > kBlockNodes) return;
  // With 500 nodes used, a run of 20 moves the last 12 to the free list and the next allocation
  // opens a new block. Before the first block m_used equals the block size, so the loop does not
  // touch the empty vector.
  if (kBlockNodes - m_used < count) {
    // The old block's tail is handed out one node at a time later.
    for (; m_used < kBlockNodes; ++m_used) {
      TransformNode* n = &m_blocks.back()[m_used];
      m_free.push_back(n);
    }
  }
  m_runLeft = count;
}

// [SECTION] Transform

Transform::Transform(SceneObject& owner) : m_owner(owner), m_node(owner.world().transforms().allocate()) {}

Transform::~Transform() { m_owner.world().transforms().release(m_node); }

// Does not leave a former parent's child list; setParent detaches first. The dirty flag is needed
// because the new parent's version may happen to equal the one noted from the old parent.
void Transform::linkParent(Transform* parent) {
  m_parent = parent;
  m_node->parent = parent ? parent->m_node : nullptr;
  if (parent) parent->m_children.push_back(this);
  m_node->dirty = true;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  Quat r = m_node->localRotation;
  for (const TransformNode* p = m_node->parent; p; p = p->parent) r = p->localRotation * r;
  return glm::normalize(r);
}

Vec3 Transform::lossyScale() const {
  Vec3 s = m_node->localScale;
  for (const TransformNode* p = m_node->parent; p; p = p->parent) s *= p->localScale;
  return s;
}

void Transform::setPosition(Vec3 p) {
  m_node->setLocalPosition(m_parent ? Vec3(m_parent->worldToLocal() * Vec4(p, 1.0f)) : p);
}

void Transform::setRotation(Quat r) {
  r = glm::normalize(r);
  m_node->localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * r) : r;
  m_node->dirty = true;
}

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
  m_node->parent = nullptr;
  m_node->dirty = true;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == m_parent) return;
  // isChildOf starts at the transform itself, so this also refuses an object as its own parent.
  if (parent && parent->isChildOf(*this)) {
    logError("SCENE: cannot parent '{}' under its own descendant '{}'", m_owner.name(),
             parent->m_owner.name());
    return;
  }
  if (parent && &parent->m_owner.world() != &m_owner.world()) {
    logError("SCENE: cannot parent '{}' under an object of another world", m_owner.name());
    return;
  }
  // Taken before the links change, as the same calls afterwards would answer for the new parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  detachFromParent();
  linkParent(parent);
  if (keepWorld) {
    TransformNode& n = *m_node;
    n.localPosition = parent ? Vec3(parent->worldToLocal() * Vec4(wp, 1.0f)) : wp;
    n.localRotation = parent ? glm::normalize(glm::inverse(parent->rotation()) * wr) : wr;
    Vec3 ps = parent ? parent->lossyScale() : Vec3(1.0f);
    // A world scale of 2 under a parent scaled 4 becomes 0.5. Where the parent's scale is 0 there
    // is no quotient, and the axis takes the world value.
    n.localScale =
        Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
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
  // Clamped after removal, so the index counts the other siblings: with three children, 5 becomes
  // 2, the end.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// An empty path gives this transform, and empty parts are skipped, so "A//B" equals "A/B". The
// first living sibling with the name is taken; others of that name are not tried if the rest fails
// below it.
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

// A child's whole subtree is searched before the next sibling, so a deep match under an early
// child beats a later direct child.
Transform* Transform::findDeep(std::string_view name) const {
  for (Transform* c : m_children) {
    if (!c->m_owner.isDestroyed() && c->m_owner.name() == name) return c;
    if (Transform* d = c->findDeep(name)) return d;
  }
  return nullptr;
}

}  // namespace kb
