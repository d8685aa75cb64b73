/*
 * Packs values by appending them to a caller's string and unpacks them from a view in the same
 * order. The bytes carry no type or field marks, so writer and reader must agree on the sequence.
 * All reads go through byte() or take(), which share one position, and a failure sticks, so a
 * caller can decode a whole record and test ok once at the end.
 */
#pragma once
// Little helpers for compact binary records: unsigned LEB128 varints, zigzag for signed values,
// little-endian floats and 64-bit words. The reader never reads past its bytes: a short or malformed
// record sets `ok` to false and every later read returns 0.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kb {

// Low seven bits go first, and the top bit marks that more follow: 300 becomes 0xAC 0x02.
inline void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
// Zigzag keeps small negative numbers short: -1 becomes 1, 1 becomes 2 and -3 becomes 5.
inline void putSigned(std::string& out, std::int64_t v) {
  putVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
inline void putU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void putFloat(std::string& out, float f) { putU32(out, std::bit_cast<std::uint32_t>(f)); }
inline void putText(std::string& out, std::string_view s) {
  putVarint(out, s.size());
  out.append(s);
}

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}
  bool ok = true;
  bool atEnd() const { return m_at >= m_bytes.size(); }
  std::size_t offset() const { return m_at; }
  std::size_t left() const { return m_at < m_bytes.size() ? m_bytes.size() - m_at : 0; }

  std::uint8_t byte() {
    if (!ok || m_at >= m_bytes.size()) return failed<std::uint8_t>();
    return static_cast<std::uint8_t>(m_bytes[m_at++]);
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    // Ten bytes cover 64 bits; a tenth byte that still asks for more is a failure.
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = byte();
      if (!ok) return 0;
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    return failed<std::uint64_t>();
  }
  std::int64_t signedVarint() {
    const std::uint64_t u = varint();
    // The second operand is all ones for odd u and zero for even, so 5 gives 2 with every bit
    // flipped, which is -3.
    return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return ok ? v : 0;
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return ok ? v : 0;
  }
  float f32() { return std::bit_cast<float>(u32()); }
  /// `n` raw bytes; empty (and not ok) when fewer are left.
  std::string_view take(std::uint64_t n) {
    // Comparing with left() before any cast or addition keeps a huge length from wrapping the
    // position.
    if (!ok || n > left()) return failed<std::string_view>();
    std::string_view s = m_bytes.substr(m_at, static_cast<std::size_t>(n));
    m_at += static_cast<std::size_t>(n);
    return s;
  }
  // The view points into the reader's bytes, so those must outlive it.
  std::string_view text() { return take(varint()); }

 private:
  template <class T>
  T failed() {
    ok = false;
    return T{};
  }
  std::string_view m_bytes;
  std::size_t m_at = 0;
};

}  // namespace kb
