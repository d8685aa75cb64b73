/*
 * Runs operations on a component by looking their names up in its runtime type, and reaches the
 * transform and world through the owning object. The typed call checks the type first, then goes
 * through the same lookup by name.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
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

bool Component::invokeOperation(const OpInfo* op, const TypeInfo& declaring, const OpArg& arg) {
  if (!op) return false;
  // Without this check, an unrelated type with an operation of the same name would be called
  // instead.
  if (!type().isA(declaring)) {
    logError("OPS: '{}' on '{}' is not a '{}'; its '{}' is not called", type().name(), m_object->path(),
             declaring.name(), op->name);
    return false;
  }
  return invoke(op->name, arg);
}

}  // namespace kb
