/*
 * Holds a scene object's components and its cached active state, and answers lookups and named
 * messages from them. The active state flows down the Transform tree: setActive and a change of
 * parent lead to refreshActive, which combines an object's own flag with its parent's state,
 * reports a change to the World and goes on to the children. Component lookups skip destroyed
 * entries, which may still sit in the list. Prototypes hold the same data but are kept out of the
 * World's activation calls.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kb {

SceneObject::SceneObject(World& world, std::string name, bool prototype)
    : m_world(world), m_name(std::move(name)), m_prototype(prototype), m_transform(*this) {}

// The anchor is shared and can outlive the object, so whoever holds a copy reads the object as
// gone from here on, even while its members are still being torn down.
SceneObject::~SceneObject() { m_anchor->alive = false; }

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer >= LayerTable::kCount) {
    logError("SCENE: layer {} out of range 0..31 for '{}'; layer unchanged", layer, m_name);
    return;
  }
  if (layer != m_layer) ++m_world.m_layerChanges;
  m_layer = layer;
}

// Only the root's flag decides: one set on a child has no effect while that child has a parent.
bool SceneObject::keptAcrossLoads() const {
  const Transform* t = &m_transform;
  while (t->parent()) t = t->parent();
  return t->object().m_keep;
}

Component* SceneObject::addComponent(const TypeInfo& type) {
  if (isDestroyed()) {
    logError("SCENE: cannot add '{}' to destroyed object '{}'", type.name(), m_name);
    return nullptr;
  }
  Component* raw = type.isComponent() ? type.create() : nullptr;
  if (!raw) {
    logError("SCENE: '{}' is not a component type that can be made; not added to '{}'", type.name(), m_name);
    return nullptr;
  }
  // The owner is set before awakenComponent, because a component's own getComponent goes through
  // m_object.
  raw->m_object = this;
  m_components.emplace_back(raw);
  ++m_componentsVersion;
  if (!m_prototype && m_activeInHierarchy) m_world.awakenComponent(*raw);
  return raw;
}

Component* SceneObject::getComponent(const TypeInfo& type) const {
  for (auto& c : m_components)
    if (!c->isDestroyed() && c->type().isA(type)) return c.get();
  return nullptr;
}

Component* SceneObject::getComponentInChildren(const TypeInfo& type, bool includeInactive) const {
  // An inactive object hides its whole subtree from the search, not just itself. Prototypes are
  // exempt.
  if (!includeInactive && !m_activeInHierarchy && !m_prototype) return nullptr;
  if (Component* c = getComponent(type)) return c;
  for (Transform* child : m_transform.children())
    if (Component* c = child->object().getComponentInChildren(type, includeInactive)) return c;
  return nullptr;
}

void SceneObject::collectInChildren(const TypeInfo& type, bool includeInactive,
                                    std::vector<Component*>& out) const {
  if (!includeInactive && !m_activeInHierarchy && !m_prototype) return;
  for (auto& c : m_components)
    if (!c->isDestroyed() && c->type().isA(type)) out.push_back(c.get());
  for (Transform* child : m_transform.children())
    child->object().collectInChildren(type, includeInactive, out);
}

int SceneObject::sendMessage(std::string_view name, const OpArg& arg) {
  if (isDestroyed() || m_prototype || !m_activeInHierarchy) return 0;
  int n = 0;
  // By index: a receiver may add components.
  for (std::size_t i = 0; i < m_components.size(); ++i) {
    Component* c = m_components[i].get();
    if (c->isDestroyed() || !dynamic_cast<Behaviour*>(c)) continue;
    if (const OpInfo* op = c->type().findOperation(name)) {
      op->invoke(*c, arg);
      ++n;
      // The receiver just called may have destroyed this object; it still counts in the result,
      // but later components get nothing.
      if (isDestroyed()) break;
    }
  }
  return n;
}

SceneObject* SceneObject::findChild(std::string_view path) const {
  Transform* t = m_transform.find(path);
  return t ? &t->object() : nullptr;
}

std::string SceneObject::path() const {
  std::string p = m_name;
  for (const Transform* t = m_transform.parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
  return p;
}

int SceneObject::rootIndex() const {
  if (m_transform.parent()) return m_transform.siblingIndex();
  auto roots = m_world.rootObjects();
  for (std::size_t i = 0; i < roots.size(); ++i)
    if (roots[i] == this) return static_cast<int>(i);
  return -1;
}

void SceneObject::onParentChanged() {
  if (m_prototype || isDestroyed()) return;
  const Transform* p = m_transform.parent();
  refreshActive(p ? p->object().m_activeInHierarchy : true);
}

void SceneObject::setActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  if (m_prototype || isDestroyed()) {
    m_activeInHierarchy =
        active && (!m_transform.parent() || m_transform.parent()->object().m_activeInHierarchy);
    return;
  }
  const Transform* p = m_transform.parent();
  refreshActive(p ? p->object().m_activeInHierarchy : true);
}

// The cached state is written before changeActive, so code run from there reads the new value.
// With m_activeSelf true and parentActive false the result is false, and the children are then
// refreshed with false whatever their own flags say.
void SceneObject::refreshActive(bool parentActive) {
  const bool now = m_activeSelf && parentActive;
  if (now != m_activeInHierarchy) {
    m_activeInHierarchy = now;
    if (!m_prototype) m_world.changeActive(*this, now);
  }
  // Children follow even when this object's state did not change (a re-parent may change theirs).
  for (std::size_t i = 0; i < m_transform.children().size(); ++i)
    m_transform.children()[i]->object().refreshActive(m_activeInHierarchy);
}

}  // namespace kb
