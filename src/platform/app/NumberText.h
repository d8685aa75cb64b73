#pragma once
// Numbers typed by a user (command-line options, script lines) checked where they come in: the whole
// text must be one finite number inside the option's range. Everything past this point may trust them.

#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

/// Parses `text` as a finite decimal number in [lo, hi]. Returns empty and sets `out`, else one short
/// reason that quotes at most 80 characters of the text ("'nan' is not a finite number").
std::string parseRealText(std::string_view text, double lo, double hi, double& out);

/// Parses `text` as a whole decimal integer in [lo, hi] (no fraction, no exponent, no blanks).
std::string parseIntegerText(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& out);

/// Parses `text` as a whole decimal integer in [0, 2^64 - 1]; a sign is refused (no wrap of "-1").
std::string parseUnsignedText(std::string_view text, std::uint64_t& out);

}  // namespace kb
