/*
 * Keeps a list of actions with their keys and lets JSON text replace the keys. Loading reads the
 * file and hands its text to parse, which changes bindings one entry at a time and skips bad ones
 * with a warning. Actions come only from the constructor; neither parsing nor set adds one.
 */
#include "platform/input/KeyMap.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"

namespace kb {

// `m_bindings` copies the member, not the parameter, which has been moved from by then; this
// relies on `m_defaults` being declared first.
KeyMap::KeyMap(std::vector<std::pair<std::string, Key>> defaults)
    : m_defaults(std::move(defaults)), m_bindings(m_defaults) {}

bool KeyMap::load(const std::string& path) {
  std::string text, why;
  if (!readWholeFile(path, kMaxContentFileBytes, text, why)) {
    logWarning("input: cannot read key map {} ({}), keeping the default keys", path, why);
    return false;
  }
  return parse(text, path);
}

bool KeyMap::parse(std::string_view jsonText, std::string_view sourceName) {
  // With exceptions off, malformed text yields a discarded value, tested below.
  const auto root =
      nlohmann::json::parse(jsonText, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (root.is_discarded() || !root.is_object()) {
    logWarning("input: key map {} is not a JSON object, keeping the default keys", sourceName);
    return false;
  }
  for (const auto& item : root.items()) {
    // Plain names, not a structured binding: clang 14 cannot capture those in a lambda.
    const std::string action = item.key();
    const auto& value = item.value();
    const auto known =
        std::find_if(m_bindings.begin(), m_bindings.end(), [&](const auto& b) { return b.first == action; });
    if (known == m_bindings.end()) {
      logWarning("input: key map {} /{}: unknown action, ignoring it", sourceName, action);
      continue;
    }
    if (!value.is_string()) {
      logWarning("input: key map {} /{}: expected a key name, keeping '{}'", sourceName, action,
                 keyName(known->second));
      continue;
    }
    const Key k = keyFromName(value.get<std::string>());
    // "none" lands here as well, so a file cannot unbind an action, whereas set accepts
    // `Key::None`.
    if (k == Key::None) {
      logWarning("input: key map {} /{}: unknown key name '{}', keeping '{}'", sourceName, action,
                 value.get<std::string>(), keyName(known->second));
      continue;
    }
    // Overwrites the current binding, so actions absent from the text keep whatever key they had,
    // including one from an earlier load.
    known->second = k;
  }
  return true;
}

Key KeyMap::key(std::string_view action) const {
  for (const auto& [a, k] : m_bindings)
    if (a == action) return k;
  return Key::None;
}

bool KeyMap::set(std::string_view action, Key key) {
  for (auto& [a, k] : m_bindings) {
    if (a == action) {
      k = key;
      return true;
    }
  }
  return false;
}

}  // namespace kb
