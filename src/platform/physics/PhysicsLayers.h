#pragma once
// The 32 named physics layers and which pairs of them collide.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kb {

/// Layer names and the collision matrix. Authored in `content/physics/layers.json`:
///
///     { "layers": [ { "index": 0, "name": "Default" }, ... ],
///       "ignoredPairs": [ ["Enemy", "Enemy"], ... ],
///       "staticOnly": [ "Item" ] }
///
/// Every pair of layers collides unless it is listed in `ignoredPairs`. Unlisted indices have no name.
/// A body on a `staticOnly` layer collides only with static and kinematic bodies: it rests on the
/// ground and against walls, and no moving body, whatever its layer, pushes it or is pushed by it.
/// The matrix also filters queries' neighbours for triggers; query masks are chosen by the caller.
class PhysicsLayers {
 public:
  static constexpr int kCount = 32;

  /// Layer 0 named "Default", the rest unnamed; every pair collides.
  PhysicsLayers();

  /// Replaces the table with the file's. On bad content logs one line naming the file and the path inside
  /// it: a broken file or a wrong top-level shape refuses the load (returns false, table unchanged); a bad
  /// entry is skipped and the rest is kept.
  [[nodiscard]] bool loadFile(const std::string& path);
  /// As loadFile, from text; `source` names it in log lines.
  [[nodiscard]] bool loadText(std::string_view text, std::string_view source);

  /// Path of the game's table: `<content>/physics/layers.json`.
  static std::string defaultPath();

  /// Index of the named layer, or -1 (with one log line) when no layer has that name.
  int indexOf(std::string_view name) const;
  /// Name of a layer; empty for an unnamed or out-of-range index.
  const std::string& name(int index) const;
  /// Mask with the bits of the named layers (unknown names log and add nothing).
  uint32_t maskOf(std::initializer_list<std::string_view> names) const;

  /// Layers that `layer` collides with, as a mask (0 for an out-of-range index).
  uint32_t collisionMask(int layer) const;
  bool collides(int a, int b) const;
  /// Sets both (a, b) and (b, a). Out-of-range indices log and change nothing.
  void setCollides(int a, int b, bool collide);
  /// Layers whose moving bodies touch no other moving body, as a mask.
  uint32_t staticOnlyMask() const { return m_staticOnly; }
  /// Out-of-range indices log and change nothing.
  void setStaticOnly(int layer, bool staticOnly);

  /// Bit of a layer index (0 for an out-of-range index).
  static uint32_t bit(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }

 private:
  /// Index of the named layer, or -1, without a log line.
  int find(std::string_view name) const;

  std::array<std::string, kCount> m_names;
  std::array<uint32_t, kCount> m_matrix;
  uint32_t m_staticOnly = 0;
};

}  // namespace kb
