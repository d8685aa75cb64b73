#pragma once
// Typed references to described operations. `operationOf<&EnemyActions::Ready>()` names an operation
// by its member function, so the compiler checks the spelling, the owning type and the argument, while
// the call itself still goes through the owning type's one description (its described name), exactly as
// a call authored in content does: traces, cancelling by name and subclasses that override it all see
// the same thing.
//
// What the compiler cannot see is whether `describe()` lists the function. Each function used this way
// is recorded when the program loads (`typedOperationUses()`); a test resolves them all, and the first
// call of one that is not described logs one line and is dropped.
//
// The typed forms live next to their string forms: Behaviour::schedule<M>, SceneObject::sendMessage<M>,
// SceneObject::callOn<M>, Component::invoke<M>.

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/TypeInfo.h"

namespace kb {

namespace detail {

template <class M>
struct MethodTraits {
  static_assert(sizeof(M) == 0, "a typed operation is a pointer to a non-const member function");
};
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...)> {
  using Class = C;
  static constexpr std::size_t arity = sizeof...(P);
  template <std::size_t I>
  using Param = std::tuple_element_t<I, std::tuple<P...>>;
};

/// The argument kind a described operation's parameter has.
template <class P>
constexpr ArgKind argKindOf() {
  using D = std::decay_t<P>;
  if constexpr (std::is_same_v<D, bool> || std::is_integral_v<D> || std::is_enum_v<D>)
    return ArgKind::Int;
  else if constexpr (std::is_floating_point_v<D>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return ArgKind::Text;
  else if constexpr (std::is_same_v<D, SceneObject*>)
    return ArgKind::Object;
  else
    static_assert(sizeof(P) == 0, "operation arguments are int, float, bool, enum, text or SceneObject*");
}

/// Packs a typed argument the way the description unpacks it for a parameter of type `P`.
template <class P, class A>
OpArg toOpArg(A&& value) {
  using D = std::decay_t<P>;
  constexpr ArgKind kind = argKindOf<P>();
  if constexpr (kind == ArgKind::Int)
    return OpArg(static_cast<int>(static_cast<D>(std::forward<A>(value))));
  else if constexpr (kind == ArgKind::Float)
    return OpArg(static_cast<float>(value));
  else if constexpr (kind == ArgKind::Text)
    return OpArg(std::string(std::forward<A>(value)));
  else
    return OpArg(static_cast<SceneObject*>(value));
}

/// Checks a typed call's arguments against the function's parameters and packs them.
template <auto M, class... A>
OpArg packArgs(A&&... args) {
  using T = MethodTraits<decltype(M)>;
  static_assert(sizeof...(A) == T::arity, "wrong number of arguments for this operation");
  if constexpr (T::arity == 0) {
    return {};
  } else {
    using P = typename T::template Param<0>;
    static_assert((std::is_convertible_v<A, std::decay_t<P>> && ...),
                  "argument does not convert to the parameter");
    return toOpArg<P>(std::forward<A>(args)...);
  }
}

/// "&EnemyActions::Ready", for log lines (taken from the compiler's name of this instantiation).
template <auto M>
std::string_view methodLabel() {
  std::string_view f = __PRETTY_FUNCTION__;
  const auto at = f.find("M = ");
  if (at == std::string_view::npos) return f;
  f.remove_prefix(at + 4);
  return f.substr(0, f.find_first_of(";]"));
}

const OpInfo* resolveTypedOperation(const TypeInfo& type, const std::type_info& method, const void* pointer,
                                    std::string_view label);

struct TypedOperationEntry {
  std::string_view (*label)();
  const OpInfo* (*resolve)();
  const TypeInfo& (*type)();
};
bool recordTypedOperationUse(const TypedOperationEntry& use);

template <auto M>
const OpInfo* resolveOperation() {
  using C = typename MethodTraits<decltype(M)>::Class;
  static const OpInfo* const info = [] {
    static constexpr auto pointer = M;
    return resolveTypedOperation(C::staticType(), typeid(decltype(M)), &pointer, methodLabel<M>());
  }();
  return info;
}

template <auto M>
struct TypedOperationRecord {
  static inline const bool recorded = recordTypedOperationUse(
      {&methodLabel<M>, &resolveOperation<M>, &MethodTraits<decltype(M)>::Class::staticType});
};

}  // namespace detail

/// The described operation behind member function `M` (e.g. `&EnemyActions::Ready`), or nullptr (logged
/// once) when the owning type's describe() does not list it.
template <auto M>
const OpInfo* operationOf() {
  (void)detail::TypedOperationRecord<M>::recorded;
  return detail::resolveOperation<M>();
}

/// The type that declares `M`.
template <auto M>
using OperationClass = typename detail::MethodTraits<decltype(M)>::Class;

/// One function used through a typed call somewhere in the program.
struct TypedOperationUse {
  std::string label;       ///< "&EnemyActions::Ready"
  std::string typeName;    ///< the declaring type's registered name
  const OpInfo* resolved;  ///< nullptr: not described (a fault)
};
/// Every typed operation use of the loaded program, resolved against the descriptions.
std::vector<TypedOperationUse> typedOperationUses();

}  // namespace kb
