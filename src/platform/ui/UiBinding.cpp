/*
 * Looks up a named operation on the target's components at call time and calls it on those that
 * have it, with an argument chosen by the operation's parameter kind. checkRead tests a binding
 * while content loads, and check repeats the lookup at run time. invoke runs check first, so a
 * binding that does not resolve calls nothing.
 */
#include "platform/ui/UiBinding.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

namespace kb {

KB_DEFINE_RECORD(UiBinding, "UiBinding")

void UiBinding::describe(TypeBuilder<UiBinding>& t) {
  t.field("target", &UiBinding::target);
  t.field("operation", &UiBinding::operation);
  t.field("number", &UiBinding::number);
  t.field("text", &UiBinding::text);
  t.field("object", &UiBinding::object);
  t.field("passValue", &UiBinding::passValue);
}

bool UiBinding::checkRead(ReadContext& ctx) const {
  const SceneObject* o = target.get();
  if (!o) return true;
  for (const auto& c : o->components())
    if (!c->isDestroyed() && c->type().findOperation(operation)) return true;
  // The pushed name makes the error point at the operation field; it has to be popped again so
  // that later messages do not carry it.
  ctx.pushPath("operation");
  ctx.error("no component of '" + o->path() + "' has an operation '" + operation +
            "'; the binding is dropped");
  ctx.popPath();
  return false;
}

bool UiBinding::check(std::string_view owner) {
  SceneObject* o = target.get();
  if (!o) {
    if (!m_warned)
      logWarning("UI: '{}' binds '{}' on a target that is not set or no longer exists; nothing is called",
                 owner, operation);
    // Both failures share this flag and success does not reset it: a binding that warned about a
    // missing target stays silent if a later target lacks the operation.
    m_warned = true;
    return false;
  }
  for (const auto& c : o->components())
    if (!c->isDestroyed() && c->type().findOperation(operation)) return true;
  if (!m_warned)
    logWarning("UI: '{}' binds '{}' on '{}', which has no component with that operation; nothing is called",
               owner, operation, o->path());
  m_warned = true;
  return false;
}

int UiBinding::invoke(std::string_view owner, const float* value) {
  if (!check(owner)) return 0;
  SceneObject* o = target.get();
  // The components are gathered first: the call may add or remove components of the target.
  std::vector<std::pair<Ref<Component>, const OpInfo*>> receivers;
  for (const auto& c : o->components())
    if (!c->isDestroyed())
      if (const OpInfo* op = c->type().findOperation(operation))
        receivers.emplace_back(Ref<Component>(c.get()), op);
  int n = 0;
  for (auto& [ref, op] : receivers) {
    Component* c = ref.get();
    // A receiver destroyed by an earlier call in this loop is skipped and not counted.
    if (!c) continue;
    // A slider at 0.75 sends 0.75 while passValue is set; a button passes a null value, so number
    // is sent.
    const float num = (value && passValue) ? *value : number;
    OpArg arg;
    switch (op->param) {
      case ArgKind::None:
        break;
      case ArgKind::Int:
        // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        arg = OpArg(static_cast<int>(std::lround(num)));
        break;
      case ArgKind::Float:
        arg = OpArg(num);
        break;
      case ArgKind::Text:
        arg = OpArg(text);
        break;
      case ArgKind::Object:
        arg = OpArg(object.get());
        break;
    }
    op->invoke(*c, arg);
    ++n;
  }
  return n;
}

}  // namespace kb
