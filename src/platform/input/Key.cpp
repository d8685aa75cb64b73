/*
 * Converts between keys and names through one table built from KB_INPUT_KEYS, the list that also
 * makes the enum, so a key's value is its index in the table.
 */
#include "platform/input/Key.h"

#include <array>

namespace kb {

namespace {

constexpr std::array<std::string_view, kKeyCount> kNames = {
#define KB_KEY_NAME(e, n) std::string_view(n),
    KB_INPUT_KEYS(KB_KEY_NAME)
#undef KB_KEY_NAME
};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::string_view keyName(Key key) {
  const auto i = static_cast<size_t>(key);
  // Entry 0 is None, whose name also answers for Count and anything above it.
  return i < kNames.size() ? kNames[i] : kNames[0];
}

Key keyFromName(std::string_view name) {
  name = trim(name);
  // A linear scan over ~110 short names; callers resolve names once, at load time.
  for (size_t i = 0; i < kNames.size(); ++i)
    if (equalsIgnoreCase(name, kNames[i])) return static_cast<Key>(i);
  return Key::None;
}

Key joystickButton(int index) {
  // The button keys are consecutive, so index 3 gives JoystickButton0 + 3, which is
  // JoystickButton3.
  if (index < 0 || index >= kJoystickButtonCount) return Key::None;
  return static_cast<Key>(static_cast<int>(Key::JoystickButton0) + index);
}

}  // namespace kb
