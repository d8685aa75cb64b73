/*
 * Expands a 64-bit seed into four 32-bit state words and steps them once per draw. The ranged
 * draws scale one raw 32-bit result, so the same seed and the same order of calls give the same
 * sequence.
 */
#include "platform/core/Random.h"

namespace kb {
namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::setSeed(std::uint64_t seed) {
  m_seed = seed;
  std::uint64_t x = seed;
  std::uint64_t a = splitmix64(x), b = splitmix64(x);
  m_s[0] = static_cast<std::uint32_t>(a);
  m_s[1] = static_cast<std::uint32_t>(a >> 32);
  m_s[2] = static_cast<std::uint32_t>(b);
  m_s[3] = static_cast<std::uint32_t>(b >> 32);
  // An all-zero state would stay zero under the shifts and xors of nextU32, so one bit is forced
  // on.
  if ((m_s[0] | m_s[1] | m_s[2] | m_s[3]) == 0) m_s[0] = 1;
}

std::uint32_t Random::nextU32() {
  const std::uint32_t result = rotl(m_s[1] * 5, 7) * 9;
  const std::uint32_t t = m_s[1] << 9;
  m_s[2] ^= m_s[0];
  m_s[3] ^= m_s[1];
  m_s[1] ^= m_s[2];
  m_s[0] ^= m_s[3];
  m_s[2] ^= t;
  m_s[3] = rotl(m_s[3], 11);
  return result;
}

int Random::range(int low, int high) {
  // An empty range returns before drawing and leaves the state where it was.
  if (high <= low) return low;
  // Widening to 64 bits first keeps the subtraction from overflowing. For range(2, 5) the span is
  // 3, and a draw of 0x80000000 gives (2^31 * 3) >> 32 = 1, so the result is 3.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low);
  // Lemire's multiply-shift keeps the draw unbiased enough for game use and is exact for small spans.
  const std::uint64_t r = (static_cast<std::uint64_t>(nextU32()) * span) >> 32;
  return static_cast<int>(low + static_cast<std::int64_t>(r));
}

float Random::range(float low, float high) {
  if (high <= low) return low;
  const double u = static_cast<double>(nextU32()) / 4294967295.0;  // [0, 1] inclusive
  return static_cast<float>(low + (static_cast<double>(high) - low) * u);
}

}  // namespace kb
