#pragma once
// KeyMap: action names mapped to keys, with defaults and an optional settings file that remaps them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/Key.h"

namespace kb {

/// Actions (any names the caller chooses) to keys. Starts from the caller's defaults; `load` remaps
/// from a JSON file `{ "Action": "key name", ... }` (comments allowed).
class KeyMap {
 public:
  KeyMap() = default;
  /// The default binding of every action the map knows.
  explicit KeyMap(std::vector<std::pair<std::string, Key>> defaults);

  /// Remaps from `path`. Each bad entry — unknown action, a value that is not a string, an unknown
  /// key name — gets one log line naming the file and entry and keeps the default. A missing or
  /// malformed file gets one log line and keeps every binding. False when the file could not be used.
  bool load(const std::string& path);
  /// As `load`, from text; `sourceName` names it in log lines.
  bool parse(std::string_view jsonText, std::string_view sourceName);

  /// The key bound to `action`; None when the map does not know the action.
  Key key(std::string_view action) const;
  /// Rebinds a known action; false for an unknown action.
  bool set(std::string_view action, Key key);
  /// Every action with its key, in the order of the defaults.
  const std::vector<std::pair<std::string, Key>>& bindings() const { return m_bindings; }
  /// Back to the defaults.
  void resetToDefaults() { m_bindings = m_defaults; }

 private:
  std::vector<std::pair<std::string, Key>> m_defaults;
  std::vector<std::pair<std::string, Key>> m_bindings;
};

}  // namespace kb
