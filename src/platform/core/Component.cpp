#include "platform/core/Component.h"

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

namespace kb {

const TypeInfo& Component::staticType() {
  static TypeInfo info("Component", nullptr, true);
  return info;
}

Transform& Component::transform() const { return m_object->transform(); }
World& Component::world() const { return m_object->world(); }

bool Component::invoke(std::string_view name, const OpArg& arg) {
  const OpInfo* op = type().findOperation(name);
  if (!op) return false;
  op->invoke(*this, arg);
  return true;
}

}  // namespace kb
