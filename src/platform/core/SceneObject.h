#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a Transform and components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace kb {

class World;

class SceneObject {
 public:
  SceneObject(World& world, std::string name, bool prototype);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  const std::string& tag() const { return m_tag; }
  void setTag(std::string tag) { m_tag = std::move(tag); }
  bool compareTag(std::string_view tag) const { return m_tag == tag; }
  /// Layer index 0..31 (see LayerTable). Out-of-range values are refused with a log line.
  int layer() const { return m_layer; }
  void setLayer(int layer);

  bool activeSelf() const { return m_activeSelf; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  /// Activates or deactivates; behaviours below get onCreate/onEnable or onDisable as their state changes.
  void setActive(bool active);

  Transform& transform() { return m_transform; }
  const Transform& transform() const { return m_transform; }
  World& world() const { return m_world; }
  const AnchorPtr& anchor() const { return m_anchor; }
  /// True once destroyed (Refs read absent); also true while pending destruction at the frame's end.
  bool isDestroyed() const { return !m_anchor->alive; }
  bool isPendingDestroy() const { return m_pendingDestroy; }
  /// Objects that are templates' prototypes never run hooks and are never found by searches.
  bool isPrototype() const { return m_prototype; }
  bool keptAcrossLoads() const;

  // [SECTION] Components
  template <class T>
  T* addComponent() {
    return static_cast<T*>(addComponent(T::staticType()));
  }
  /// Adds a component of a described type. nullptr (logged) for non-component or abstract types.
  Component* addComponent(const TypeInfo& type);
  /// First component that is a `T` (or derives from it); nullptr when none.
  template <class T>
  T* getComponent() const {
    return static_cast<T*>(getComponent(T::staticType()));
  }
  Component* getComponent(const TypeInfo& type) const;
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
      if (!c->isDestroyed() && c->type().isA(T::staticType())) out.push_back(static_cast<T*>(c.get()));
    return out;
  }
  /// Searches this object and its descendants depth-first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    return static_cast<T*>(getComponentInChildren(T::staticType(), includeInactive));
  }
  Component* getComponentInChildren(const TypeInfo& type, bool includeInactive) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<Component*> raw;
    collectInChildren(T::staticType(), includeInactive, raw);
    std::vector<T*> out;
    out.reserve(raw.size());
    for (auto* c : raw) out.push_back(static_cast<T*>(c));
    return out;
  }
  void collectInChildren(const TypeInfo& type, bool includeInactive, std::vector<Component*>& out) const;
  /// Searches this object and its ancestors.
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
      if (T* c = t->object().getComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
  /// Changes whenever a component is added to or removed from this object (for caches of lookups).
  std::uint32_t componentsVersion() const { return m_componentsVersion; }

  // [SECTION] Named messages
  /// Calls the operation `name` on every behaviour of this object that has it (receiver not required).
  /// Returns how many received it. Inactive or destroyed objects receive nothing.
  int sendMessage(std::string_view name, const OpArg& arg = {});
  /// Typed form: `sendMessage<&HealthSystem::Death>()` sends the name `M` is described under, to every
  /// behaviour that has it (as the named form). 0 (logged once) when `M` is not described.
  template <auto M, class... A>
  int sendMessage(A&&... arg) {
    const OpInfo* op = operationOf<M>();
    return op ? sendMessage(op->name, detail::packArgs<M>(std::forward<A>(arg)...)) : 0;
  }
  /// Calls `M` on the first component of this object that is of its type (`callOn<&CamShake::Shake>(0.3f)`),
  /// through the description. False when the object has no such component (not logged: callers that
  /// require one say so) or `M` is not described (logged once).
  template <auto M, class... A>
  bool callOn(A&&... arg) {
    Component* c = getComponent(OperationClass<M>::staticType());
    return c && c->invoke<M>(std::forward<A>(arg)...);
  }

  /// Child by path, or nullptr.
  SceneObject* findChild(std::string_view path) const;
  /// "Root/Child/This", for log lines.
  std::string path() const;
  /// Index among the world's root objects (creation order), or among siblings.
  int rootIndex() const;

 private:
  friend class World;
  friend class Transform;
  void onParentChanged();
  void refreshActive(bool parentActive);

  World& m_world;
  std::string m_name;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_prototype = false;
  bool m_pendingDestroy = false;
  bool m_keep = false;
  AnchorPtr m_anchor = std::make_shared<Anchor>();
  Transform m_transform;
  std::vector<std::unique_ptr<Component>> m_components;
  std::uint32_t m_componentsVersion = 0;
};

template <class T>
T* Component::getComponent() const {
  return m_object->getComponent<T>();
}

}  // namespace kb
