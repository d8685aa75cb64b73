// Included before every source of the web build: what the web toolchain's C++ library (libc++ 13)
// lacks and the code uses.
#pragma once
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) To
    bit_cast(const From& from)
noexcept {
  To to;
  std::memcpy(&to, &from, sizeof(To));
  return to;
}

// Floating-point from_chars in the general format, through strtod on a bounded copy (the web build
// runs in the "C" locale only). Leading spaces and a '+' sign are refused, as from_chars does.
inline from_chars_result kbFromCharsReal(const char* first, const char* last, double& value) {
  if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
    return {first, errc::invalid_argument};
  std::string copy(first, last);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str()) return {first, errc::invalid_argument};
  const char* ptr = first + (end - copy.c_str());
  if (errno == ERANGE) return {ptr, errc::result_out_of_range};
  // strtod reads hexadecimal floats ("0x1p3"), the general format does not: stop after the "0".
  if (copy.size() >= 2 && (copy[0] == '0' || ((copy[0] == '-') && copy[1] == '0'))) {
    const size_t zero = copy[0] == '-' ? 1 : 0;
    if (zero + 1 < copy.size() && (copy[zero + 1] == 'x' || copy[zero + 1] == 'X')) {
      value = copy[0] == '-' ? -0.0 : 0.0;
      return {first + zero + 1, errc{}};
    }
  }
  value = v;
  return {ptr, errc{}};
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return kbFromCharsReal(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  double d = 0;
  from_chars_result r = kbFromCharsReal(first, last, d);
  if (r.ec != errc{}) return r;
  if (std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38) return {r.ptr, errc::result_out_of_range};
  value = static_cast<float>(d);
  return r;
}

}  // namespace std
#endif
#endif
