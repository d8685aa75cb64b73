#pragma once
// Authored names of UiAlign (include after Reflect.h, in .cpp files only).

#include "platform/core/Reflect.h"
#include "platform/ui/UiAlign.h"

namespace kb {

template <>
struct EnumTable<UiAlign> {
  static const std::vector<std::pair<const char*, int>>& entries() {
    static const std::vector<std::pair<const char*, int>> e{
        {"TopLeft", 0}, {"Top", 1},        {"TopRight", 2}, {"Left", 3},       {"Center", 4},
        {"Right", 5},   {"BottomLeft", 6}, {"Bottom", 7},   {"BottomRight", 8}};
    return e;
  }
};

}  // namespace kb
