#pragma once
// The 32 named layers of scene objects (physics masks are 32-bit sets of them).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

class LayerTable {
 public:
  static constexpr int kCount = 32;
  /// Starts with the built-in names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water",
  /// 5 "UI", 8 "Enemy", 9 "Player", 10 "DestroyableObject", 11 "Environment".
  LayerTable();
  /// Index of a named layer, or -1 (with a log line) when no layer has that name.
  int indexOf(std::string_view name) const;
  /// Name of a layer ("" for unnamed or out of range).
  const std::string& nameOf(int index) const;
  /// Names a layer; false (logged) for an out-of-range index.
  bool setName(int index, std::string name);
  /// A mask of the named layers; unknown names are logged and left out.
  std::uint32_t mask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kCount> m_names;
};

}  // namespace kb
