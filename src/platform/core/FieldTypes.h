#pragma once
// The small field types a described type's header may need, without the JSON library that Reflect.h
// brings: asset paths and the authored names of enumerations. Headers include this (and TypeInfo.h);
// only .cpp files include Reflect.h.

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kb {

/// A path to an asset file, relative to the content folder ("sounds/Punch.ogg").
struct AssetPath {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const AssetPath&) const = default;
};

/// Specialise to let enum fields be authored by name: `static const std::vector<std::pair<const char*, int>>&
/// entries()`.
template <class E>
struct EnumTable;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumTable<E>::entries();
};

}  // namespace kb
