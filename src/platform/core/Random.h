#pragma once
// The seeded random source. Integer draws are uniform in [low, high); float draws in [low, high].

#include <cstdint>

namespace kb {

/// xoshiro128** — small, fast, and identical on every platform (unlike std distributions).
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
  void setSeed(std::uint64_t seed);
  std::uint64_t seed() const { return m_seed; }

  std::uint32_t nextU32();
  /// Uniform integer in [low, high). Returns `low` when high <= low.
  int range(int low, int high);
  /// Uniform float in [low, high], both ends included.
  float range(float low, float high);
  /// Uniform float in [0, 1].
  float value() { return range(0.0f, 1.0f); }

 private:
  std::uint32_t m_s[4]{};
  std::uint64_t m_seed = 1;
};

}  // namespace kb
