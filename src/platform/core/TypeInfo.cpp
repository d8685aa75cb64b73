/*
 * Answers questions about described types by walking from a type up its base chain, and keeps a
 * table of component types by name. Lookups check a type's own entries before its base's, while
 * forEachField() goes the other way, base first. The table stores plain pointers, so a registered
 * type must outlive its use.
 */
#include "platform/core/TypeInfo.h"

#include <map>

#include "platform/core/Log.h"

namespace kb {

TypeInfo::TypeInfo(std::string name, const TypeInfo* base, bool isComponent)
    : m_name(std::move(name)), m_base(base), m_isComponent(isComponent) {}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->m_base)
    if (t == &other) return true;
  return false;
}

const FieldInfo* TypeInfo::findField(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->m_base)
    for (const auto& f : t->m_fields)
      if (f.name == name) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::findOperation(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->m_base)
    for (const auto& o : t->m_ops)
      if (o.name == name) return &o;
  return nullptr;
}

void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& fn) const {
  if (m_base) m_base->forEachField(fn);
  for (const auto& f : m_fields) fn(f);
}

namespace {
// Built on first use, because registrars in different source files run in no fixed order during
// static initialisation.
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
  static std::map<std::string, const TypeInfo*, std::less<>> r;
  return r;
}
}  // namespace

void TypeRegistry::add(const TypeInfo& type) {
  auto& r = registry();
  auto it = r.find(type.name());
  // Adding the same TypeInfo again is harmless; only a different one under the same name is
  // refused.
  if (it != r.end() && it->second != &type) {
    logError("TYPES: two component types are named '{}'; the first one is kept", type.name());
    return;
  }
  r[type.name()] = &type;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto& r = registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : registry()) out.push_back(t);
  return out;
}

}  // namespace kb
