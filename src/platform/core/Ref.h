#pragma once
// Weak references to scene objects and components: they read as absent once the target is destroyed.

#include <memory>

namespace kb {

/// Shared by a scene object or component and every Ref to it. `alive` turns false at destruction.
struct Anchor {
  bool alive = true;
};
using AnchorPtr = std::shared_ptr<Anchor>;

/// A weak reference. Holding one never keeps the target alive; `get()` returns nullptr once the target
/// is destroyed (from the moment its destroy hooks have run). Cheap to copy.
/// T is `SceneObject` or a component type; both provide `anchor()`.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : m_ptr(target) {
    if (target) m_anchor = target->anchor();
  }
  Ref(T& target) : Ref(&target) {}
  template <class U>
  Ref(const Ref<U>& other) : m_anchor(other.m_anchor), m_ptr(other.m_ptr) {}

  /// The target, or nullptr when unset or destroyed.
  T* get() const { return (m_anchor && m_anchor->alive) ? m_ptr : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() {
    m_anchor.reset();
    m_ptr = nullptr;
  }

  /// Equal when both point at the same live target, or both read as absent.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
  }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  template <class U>
  friend class Ref;
  AnchorPtr m_anchor;
  T* m_ptr = nullptr;
};

}  // namespace kb
