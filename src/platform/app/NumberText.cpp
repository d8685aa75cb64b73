/*
 * Turns typed text into a checked number or a reason for refusing it. The three parsers require
 * from_chars to consume the whole text, then check the range. They write `out` only on success, so
 * a refusal leaves the caller's value as it was.
 */
#include "platform/app/NumberText.h"

#include <fmt/core.h>

#include <charconv>
#include <cmath>

#include "platform/core/Log.h"

namespace kb {

std::string parseRealText(std::string_view text, double lo, double hi, double& out) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Parsing stops at the first unusable character, so "12abc" ends early and is refused. An
  // out-of-range result passes this test, because the text is a number and deserves the more exact
  // message below.
  if (text.empty() || end != text.data() + text.size() ||
      (ec != std::errc() && ec != std::errc::result_out_of_range))
    return fmt::format("{} is not a number", quoteForLog(text));
  // from_chars reads "nan", "inf" and overflowing exponents; none of them is a usable amount.
  if (ec == std::errc::result_out_of_range || !std::isfinite(v))
    return fmt::format("{} is not a finite number", quoteForLog(text));
  if (v < lo || v > hi) return fmt::format("{} is outside [{}, {}]", quoteForLog(text), lo, hi);
  out = v;
  return {};
}

std::string parseIntegerText(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || end != text.data() + text.size() ||
      (ec != std::errc() && ec != std::errc::result_out_of_range))
    return fmt::format("{} is not a whole number", quoteForLog(text));
  // On overflow from_chars leaves v at 0, which could lie inside [lo, hi], so the error code has
  // to be tested as well as the bounds.
  if (ec == std::errc::result_out_of_range || v < lo || v > hi)
    return fmt::format("{} is outside [{}, {}]", quoteForLog(text), lo, hi);
  out = v;
  return {};
}

std::string parseUnsignedText(std::string_view text, std::uint64_t& out) {
  std::uint64_t v = 0;
  // from_chars takes no sign for unsigned types, so "-1" fails here instead of wrapping.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || end != text.data() + text.size() ||
      (ec != std::errc() && ec != std::errc::result_out_of_range))
    return fmt::format("{} is not a whole number >= 0", quoteForLog(text));
  if (ec == std::errc::result_out_of_range)
    return fmt::format("{} is outside [0, {}]", quoteForLog(text), UINT64_MAX);
  out = v;
  return {};
}

}  // namespace kb
