#pragma once
// SettingsFile: the settings store's file format, apart from any file system access.
//
//   {"version": 1, "ints": {"key": 3}, "floats": {"key": 0.5}, "texts": {"key": "text"}}
//
// Every key lives in exactly one of the three tables. Floats are written with enough digits that they
// read back as the identical float.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kb {

/// One stored value: an int, a float or a text.
using SettingsValue = std::variant<int, float, std::string>;

/// Stored values by key, in key order (so the file is written the same way every time).
using SettingsValues = std::map<std::string, SettingsValue, std::less<>>;

/// Result of decoding a settings file: the values, or why the text is not a valid settings file.
struct SettingsDecodeResult {
  SettingsValues values;
  /// Empty when the text decoded; otherwise one short reason ("not valid JSON at byte 12", ...).
  std::string error;
  /// Entries of a file that otherwise decoded but that could not be read (a text where an int
  /// belongs, a number out of range, an unknown member, a missing table), one short reason each;
  /// `values` holds every entry that did read. At most `kMaxDroppedReasons` reasons are listed,
  /// `droppedCount` counts them all.
  std::vector<std::string> dropped;
  std::size_t droppedCount = 0;
  bool ok() const { return error.empty(); }
};

/// How many reasons for dropped entries a decode lists (a file with thousands of bad entries is not
/// worth thousands of log lines).
inline constexpr std::size_t kMaxDroppedReasons = 20;

/// The format version this code writes and the only one it reads.
inline constexpr int kSettingsFileVersion = 1;

/// Decodes the text of a settings file. Never throws. Text that is not a JSON object with the
/// integer "version" 1 is an error; inside such a file each entry stands on its own: one of the wrong
/// type, out of range, in a second table, or an unknown member is dropped with a reason and the
/// rest is kept.
SettingsDecodeResult decodeSettings(std::string_view text);

/// Encodes `values` as the text of a settings file. Absent only if a key or text is not valid UTF-8
/// or a float is not finite (values the store refuses to hold).
std::optional<std::string> encodeSettings(const SettingsValues& values);

/// A key as it may appear in a log line: quoted, control bytes escaped, long keys cut short.
std::string settingsKeyForLog(std::string_view key);

/// True if `text` is well-formed UTF-8 (what the file format can hold for keys and texts).
bool isValidUtf8(std::string_view text);

}  // namespace kb
