#pragma once
// How an enemy positions itself (handed out by the enemy manager) and the band its target is in.

#include <cstdint>
#include <utility>
#include <vector>

/// The distance an enemy keeps from its target.
enum class ENEMYTACTIC : std::int32_t {
  ENGAGE = 0,
  KEEPCLOSEDISTANCE = 1,
  KEEPMEDIUMDISTANCE = 2,
  KEEPFARDISTANCE = 3,
  STANDSTILL = 4,
};

/// The band the target is in, as measured by the decision step.
enum class RANGE : std::int32_t {
  ATTACKRANGE = 0,
  CLOSERANGE = 1,
  MIDRANGE = 2,
  FARRANGE = 3,
};

namespace kb {
template <class E>
struct EnumTable;
/// Lets content and traces name tactics and ranges.
template <>
struct EnumTable<ENEMYTACTIC> {
  static const std::vector<std::pair<const char*, int>>& entries();
};
template <>
struct EnumTable<RANGE> {
  static const std::vector<std::pair<const char*, int>>& entries();
};
}  // namespace kb

const char* tacticName(ENEMYTACTIC t);
const char* rangeName(RANGE r);
