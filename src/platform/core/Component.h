#pragma once
// Components: the parts of a scene object. Behaviours (Behaviour.h) add an enabled flag and hooks.

#include <string_view>

#include "platform/core/Operation.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"

namespace kb {

class SceneObject;
class Transform;
class World;

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  static const TypeInfo& staticType();
  virtual const TypeInfo& type() const { return staticType(); }

  /// The owning scene object (valid for the component's whole life).
  SceneObject& object() const { return *m_object; }
  Transform& transform() const;
  World& world() const;
  const AnchorPtr& anchor() const { return m_anchor; }
  /// True once the destroy hooks ran; Refs to it read as absent from then on.
  bool isDestroyed() const { return !m_anchor->alive; }
  /// True once onCreate ran (components of inactive objects wait for their first activation).
  bool isCreated() const { return m_created; }

  template <class T>
  T* getComponent() const;

  /// Calls this component's own operation `name`. Returns false (silently) when it has none.
  bool invoke(std::string_view name, const OpArg& arg = {});
  /// Typed form: `c->invoke<&PlayerCombat::Check4PickUp>()`, through the description like the named
  /// one. False (logged) when this component is not of the function's type or it is not described.
  template <auto M, class... A>
  bool invoke(A&&... arg) {
    return invokeOperation(operationOf<M>(), OperationClass<M>::staticType(),
                           detail::packArgs<M>(std::forward<A>(arg)...));
  }

 protected:
  Component() = default;

 private:
  bool invokeOperation(const OpInfo* op, const TypeInfo& declaring, const OpArg& arg);

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* m_object = nullptr;
  AnchorPtr m_anchor = std::make_shared<Anchor>();
  bool m_created = false;  // onCreate has run (components of inactive objects wait for activation)
};

}  // namespace kb
