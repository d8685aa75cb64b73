#pragma once
// UiBinding: a call a widget makes when used — a named operation on a target object, found through the
// core's reflection, with an optional argument.

#include <string>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"

namespace kb {

class SceneObject;

struct UiBinding {
  KB_RECORD(UiBinding)

  /// The object whose components receive the call (every component whose type has the operation).
  Ref<SceneObject> target;
  /// The operation's name as its type describes it.
  std::string operation;
  /// The argument, read as the operation's parameter kind wants: a number (int or float), a text, or
  /// an object. Unused for operations without a parameter.
  float number = 0.0f;
  std::string text;
  Ref<SceneObject> object;
  /// For widgets with a value (sliders): pass the value instead of `number` to int or float operations.
  bool passValue = true;

  /// Calls the operation. `value` is the widget's value (nullptr for buttons). Returns how many
  /// components received it; a missing target or an operation no component of it has gives one log
  /// line per binding (naming `owner`, the widget's path) and returns 0.
  int invoke(std::string_view owner, const float* value = nullptr);
  /// Checks without calling: true when the target has a component with the operation. Logs like invoke.
  bool check(std::string_view owner);
  /// Content load: a set target must have a component with the operation, else one content line
  /// (file and path of the operation) and the binding is dropped. A target left unset is for code to set.
  bool checkRead(ReadContext& ctx) const;

 private:
  bool m_warned = false;
};

}  // namespace kb
