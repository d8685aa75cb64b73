/*
 * Matches member function pointers to the operations their types describe, and keeps the list of
 * typed uses recorded while the program loads. Listing the uses resolves each entry at that
 * moment, through the function pointers stored in it.
 */
#include "platform/core/Operation.h"

#include "platform/core/Log.h"

namespace kb {

namespace detail {

namespace {
std::vector<TypedOperationEntry>& entries() {
  // A function-local static exists on first use, so static initialisers in other files can record
  // entries in whatever order they run.
  static std::vector<TypedOperationEntry> e;
  return e;
}
}  // namespace

const OpInfo* resolveTypedOperation(const TypeInfo& type, const std::type_info& method, const void* pointer,
                                    std::string_view label) {
  // Starts at the given type and climbs its bases, so the nearest description wins.
  for (const TypeInfo* t = &type; t; t = t->base())
    for (const auto& op : t->ownOperations())
      if (op.isMethod && op.isMethod(method, pointer)) return &op;
  logError("OPS: {} is not an operation '{}' describes; calls to it are dropped", label, type.name());
  return nullptr;
}

bool recordTypedOperationUse(const TypedOperationEntry& use) {
  entries().push_back(use);
  return true;
}

}  // namespace detail

std::vector<TypedOperationUse> typedOperationUses() {
  std::vector<TypedOperationUse> out;
  for (const auto& e : detail::entries())
    out.push_back({std::string(e.label()), e.type().name(), e.resolve()});
  return out;
}

}  // namespace kb
