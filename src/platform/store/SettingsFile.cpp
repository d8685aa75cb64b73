/*
 * Converts settings values to versioned JSON text and back without touching any file. Decoding
 * fails on two levels: broken JSON, a root that is no object or a wrong version sets `error` and
 * stops, while a bad entry or table is only recorded as dropped and reading goes on. The tables
 * are read in the order ints, floats, texts, and that order decides which entry wins when a key is
 * in two of them. Encoding is all or nothing: one value that cannot be written means no text at
 * all.
 */
#include "platform/store/SettingsFile.h"

#include <fmt/core.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kb {
namespace {

using Json = nlohmann::json;

// The count rises on every call, even once the list is full: 25 bad entries leave 20 reasons and a
// count of 25, from which the store logs "5 more".
void drop(SettingsDecodeResult& result, std::string reason) {
  if (result.droppedCount++ < kMaxDroppedReasons) result.dropped.push_back(std::move(reason));
}

// Reads one table into `result.values`; each entry that cannot be read is dropped with a reason.
template <class Convert>
void readTable(const Json& root, const char* name, SettingsDecodeResult& result, Convert convert) {
  auto it = root.find(name);
  if (it == root.end()) return drop(result, fmt::format("member \"{}\" is missing", name));
  if (!it->is_object()) return drop(result, fmt::format("member \"{}\" is not an object", name));
  for (const auto& [key, json] : it->items()) {
    std::optional<SettingsValue> value = convert(json);
    if (!value) {
      drop(result, fmt::format("{}[{}] has the wrong type or is out of range", name, settingsKeyForLog(key)));
      continue;
    }
    // emplace leaves an existing entry alone, so the value from the earlier table stays.
    if (!result.values.emplace(key, std::move(*value)).second)
      drop(result,
           fmt::format("key {} appears in more than one table; the first is kept", settingsKeyForLog(key)));
  }
}

std::optional<SettingsValue> toInt(const Json& j) {
  // Must come before the signed test, which is also true for unsigned numbers:
  // 18446744073709551615 read as a signed 64-bit value would turn into -1 and pass the range
  // check.
  if (j.is_number_unsigned()) {
    auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(v);
  }
  if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
  }
  return std::nullopt;
}

// Accepts integers too, so a hand-written 1 in the floats table reads as 1.0f. The reverse does
// not hold: toInt refuses 3.0.
std::optional<SettingsValue> toFloat(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  double v = j.get<double>();
  // Converting a double beyond float's range is undefined; such a file was not written by us.
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX)) return std::nullopt;
  return static_cast<float>(v);
}

std::optional<SettingsValue> toText(const Json& j) {
  if (!j.is_string()) return std::nullopt;
  return j.get<std::string>();
}

}  // namespace

SettingsDecodeResult decodeSettings(std::string_view text) {
  SettingsDecodeResult result;
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // nlohmann's own message quotes the input, which may be binary junk: give the position only.
    result.error = fmt::format("not valid JSON (at byte {})", e.byte);
    return result;
  } catch (const Json::exception& e) {
    result.error = fmt::format("not valid JSON (error {})", e.id);
    return result;
  }
  if (!root.is_object()) {
    result.error = "not a JSON object";
    return result;
  }
  auto version = root.find("version");
  // The type is tested before get(), which would throw on a string; 1.0 is refused as well, being
  // a floating-point number.
  if (version == root.end() || !version->is_number_integer()) {
    result.error = "no integer \"version\"";
    return result;
  }
  // Compared at 64 bits, because 4294967297 cut down to a 32-bit int would pass for version 1.
  if (version->get<std::int64_t>() != kSettingsFileVersion) {
    result.error = fmt::format("version {} is not {}", version->dump(), kSettingsFileVersion);
    return result;
  }
  for (const auto& [key, value] : root.items()) {
    if (key != "version" && key != "ints" && key != "floats" && key != "texts")
      drop(result, fmt::format("unknown member {}", settingsKeyForLog(key)));
  }
  readTable(root, "ints", result, toInt);
  readTable(root, "floats", result, toFloat);
  readTable(root, "texts", result, toText);
  return result;
}

std::optional<std::string> encodeSettings(const SettingsValues& values) {
  // Created as empty objects, not default null values, so a type with no entries is written as {}
  // and readTable does not report its table as a non-object.
  Json ints = Json::object(), floats = Json::object(), texts = Json::object();
  for (const auto& [key, value] : values) {
    if (!isValidUtf8(key)) return std::nullopt;
    if (const int* i = std::get_if<int>(&value)) {
      ints[key] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      // JSON has no notation for infinity or NaN; the library would write null, which toFloat
      // drops on reading.
      if (!std::isfinite(*f)) return std::nullopt;
      // float -> double is exact, and the double is written in its shortest round-trip form.
      floats[key] = static_cast<double>(*f);
    } else {
      const std::string& s = std::get<std::string>(value);
      if (!isValidUtf8(s)) return std::nullopt;
      texts[key] = s;
    }
  }
  Json root = Json::object();
  root["version"] = kSettingsFileVersion;
  root["ints"] = std::move(ints);
  root["floats"] = std::move(floats);
  root["texts"] = std::move(texts);
  try {
    return root.dump(2) + "\n";
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

std::string settingsKeyForLog(std::string_view key) {
  constexpr std::size_t kMax = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < key.size() && i < kMax; ++i) {
    auto c = static_cast<unsigned char>(key[i]);
    // Quotes and backslashes are escaped along with control bytes, so a key cannot seem to end
    // early or imitate an escape. A newline comes out as \x0a, and the limit of 40 counts bytes of
    // the key, not of the output.
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\')
      out += fmt::format("\\x{:02x}", c);
    else
      out += static_cast<char>(c);
  }
  if (key.size() > kMax) out += "...";
  return out + "\"";
}

bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p;
    int extra;
    // Smallest code point that needs this sequence length. The bytes C0 80 decode to 0, below
    // 0x80, and are refused as overlong.
    unsigned min;
    if (c < 0x80) {
      ++p;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, c &= 0x07;
    } else {
      return false;
    }
    // The lead byte and its `extra` followers must all lie before `end`: with 2 bytes left and
    // `extra` 2, the text is cut off. This check keeps the loop below inside the buffer.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      // Each follower adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC, which is
      // above the minimum of 0x800.
      c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
    if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    p += extra + 1;
  }
  return true;
}

}  // namespace kb
