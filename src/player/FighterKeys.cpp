#include "player/FighterKeys.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Log.h"
#include "platform/store/SettingsFile.h"
#include "platform/store/SettingsStore.h"
#include "player/InputManager.h"

namespace FighterKeys {

namespace {

using Bindings = std::vector<std::pair<std::string, kb::Key>>;

constexpr const char* kLiftField = "PK_PickupKey";
constexpr const char* kThrowField = "PK_ThrowKey";

// defaults() and current() hand out references into this object, so a later call that rebuilds a
// map changes it under whoever still holds the reference.
struct Cache {
  bool haveDefaults = false;
  std::string defaultsSource;  // the key file the defaults were read from
  kb::KeyMap defaults;
  std::uint64_t defaultsVersion = 0;
  // The stored text last checked, against which store and defaults.
  bool haveCurrent = false;
  const kb::SettingsStore* store = nullptr;
  std::string storedText;
  std::uint64_t currentVersion = 0;
  kb::KeyMap current;
};

Cache& cache() {
  static Cache c;
  return c;
}

bool isKeyboardKey(kb::Key k) {
  // Leans on the order of the Key enum: a keyboard key added at or after Mouse0 would be refused
  // by fits().
  return k != kb::Key::None && k < kb::Key::Mouse0;  // letters .. keypad enter
}
bool isPadButton(kb::Key k) { return k >= kb::Key::JoystickButton0 && k <= kb::Key::JoystickButton15; }

/// The fields that are one action with `field` (the lift and the throw share a key).
bool sameAction(std::string_view a, std::string_view b) {
  auto lift = [](std::string_view f) { return f == kLiftField || f == kThrowField; };
  return a == b || (lift(a) && lift(b));
}

/// The other action of `field`'s device that holds `key`, or an empty name.
std::string holderOf(const kb::KeyMap& map, std::string_view field, kb::Key key) {
  // When lift and throw both hold the key, the first in the map's order is returned; rebind() then
  // moves the other one itself.
  for (const auto& [f, k] : map.bindings())
    if (k == key && !sameAction(f, field) && isPadField(f) == isPadField(field)) return f;
  return {};
}

/// Writes what differs from the defaults to the store ("{}" when nothing does: keys are never deleted).
void store(const kb::KeyMap& map) {
  nlohmann::json out = nlohmann::json::object();
  // Moving the lift together with the throw writes two entries, since both then differ from their
  // defaults.
  for (const auto& [field, k] : map.bindings())
    if (k != defaults().key(field)) out[field] = std::string(kb::keyName(k));
  kb::SettingsStore::shared().setString(kStoreKey, out.dump());
}

// A full map of remaps is well under a kilobyte; a stored text past this is not one of ours and is
// neither parsed nor printed.
constexpr std::size_t kMaxStoredBytes = 8192;
// Warnings one stored text may cost; the rest are counted in one line.
constexpr int kMaxWarnings = 12;

/// How deeply `text` nests arrays and objects (outside strings), stopping once past `limit`.
int nestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i) {
    const char ch = text[i];
    if (inString) {
      if (ch == '\\')
        ++i;
      else if (ch == '"')
        inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '{' || ch == '[') {
      deepest = std::max(deepest, ++depth);
    } else if ((ch == '}' || ch == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

/// A stored value as a log line shows it: a text quoted, escaped and cut short; anything else by
/// its kind (never its whole content).
std::string describe(const nlohmann::json& value) {
  if (value.is_string()) return kb::settingsKeyForLog(value.get_ref<const std::string&>());
  if (value.is_object()) return "an object";
  if (value.is_array()) return "an array";
  return value.dump();  // a number, true, false or null: a few characters
}

/// A stored action name as a log line shows it: control bytes escaped, cut short.
std::string printable(std::string_view field) {
  const std::string quoted = kb::settingsKeyForLog(field);
  return quoted.substr(1, quoted.size() - 2);
}

/// The defaults with the stored text over them; each unusable entry logs one line (at most
/// `kMaxWarnings` lines per text).
kb::KeyMap readStored(const std::string& text) {
  kb::KeyMap map = defaults();
  if (text.empty()) return map;
  if (text.size() > kMaxStoredBytes) {
    kb::logWarning("input: the stored key map is {} bytes, more than {}; using the default keys", text.size(),
                   kMaxStoredBytes);
    return map;
  }
  // An entry is {"Field": "key name"}: anything nested deeper is not a key map (and must not cost
  // the stack a deep recursion anywhere).
  if (nestingDepth(text, 2) > 2) {
    kb::logWarning("input: the stored key map nests values; using the default keys");
    return map;
  }
  const auto root =
      nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (root.is_discarded() || !root.is_object()) {
    kb::logWarning("input: the stored key map is not a JSON object, using the default keys");
    return map;
  }
  int warnings = 0, unshown = 0;
  auto warn = [&](const std::string& line) {
    if (warnings++ < kMaxWarnings)
      kb::logWarning(line);
    else
      ++unshown;
  };
  std::vector<std::string> applied;  // the fields the stored text set, in its order
  for (const auto& item : root.items()) {
    const std::string field = item.key();
    const auto& value = item.value();
    const kb::Key was = map.key(field);
    if (was == kb::Key::None) {
      warn(fmt::format("input: stored key map /{}: unknown action, ignoring it", printable(field)));
      continue;
    }
    const kb::Key k = value.is_string() ? kb::keyFromName(value.get<std::string>()) : kb::Key::None;
    if (k == kb::Key::None) {
      warn(fmt::format("input: stored key map /{}: {} is not a key name, keeping '{}'", field,
                       describe(value), kb::keyName(was)));
      continue;
    }
    if (!fits(field, k)) {
      warn(fmt::format("input: stored key map /{}: '{}' is not a {}, keeping '{}'", field, kb::keyName(k),
                       isPadField(field) ? "pad button" : "keyboard key", kb::keyName(was)));
      continue;
    }
    map.set(field, k);
    applied.push_back(field);
  }
  if (unshown > 0) kb::logWarning("input: stored key map: {} more unusable entries ignored", unshown);
  // Two actions of one device on one key (a swap stores both, so only the whole map can tell): the
  // later entry goes back to its default, until no key is held twice.
  for (bool clash = true; clash;) {
    clash = false;
    for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
      const kb::Key k = map.key(*it);
      const std::string other = holderOf(map, *it, k);
      if (other.empty() || k == defaults().key(*it)) continue;
      kb::logWarning("input: stored key map /{}: '{}' is already {}'s key, keeping '{}'", *it, kb::keyName(k),
                     other, kb::keyName(defaults().key(*it)));
      map.set(*it, defaults().key(*it));
      clash = true;
      break;
    }
  }
  return map;
}

}  // namespace

const std::vector<Action>& actions() {
  static const std::vector<Action> list = {
      {"LEFT", "Left", ""},
      {"RIGHT", "Right", ""},
      {"UP", "Up", ""},
      {"DOWN", "Down", ""},
      {"JUMP", "JumpKey", "JoypadJump"},
      {"PUNCH", "PunchKey", "JoypadPunch"},
      {"KICK", "KickKey", "JoypadKick"},
      {"BLOCK", "DefendKey", "JoypadDefend"},
      {"LIFT / THROW", kLiftField, "JoypadPickUp"},
      {"PAUSE", "PauseKey", "JoypadPause"},
  };
  return list;
}

const kb::KeyMap& defaults() {
  Cache& c = cache();
  const std::string source = InputManager::keyFilePath();
  // Only the path is compared: new contents in the same file go unnoticed until forgetCache().
  if (!c.haveDefaults || c.defaultsSource != source) {
    Bindings list = InputManager::shippedKeys();
    list.emplace_back("PauseKey", kb::Key::Escape);
    list.emplace_back("JoypadPause", kb::Key::JoystickButton6);
    c.defaults = kb::KeyMap(std::move(list));
    c.defaultsSource = source;
    c.haveDefaults = true;
    // Makes current() rebuild its map even when the stored text is the same.
    ++c.defaultsVersion;
  }
  return c.defaults;
}

const kb::KeyMap& current() {
  const kb::KeyMap& d = defaults();
  Cache& c = cache();
  const kb::SettingsStore& s = kb::SettingsStore::shared();
  std::string text = s.getString(kStoreKey);
  // The placeholder is not JSON, so readStored() logs its warning and returns the defaults; an
  // empty text would skip the warning.
  if (text.empty() && s.hasKey(kStoreKey)) text = "(a value that is not a text)";
  if (!c.haveCurrent || c.store != &s || c.storedText != text || c.currentVersion != c.defaultsVersion) {
    c.current = text.empty() ? d : readStored(text);
    c.store = &s;
    c.storedText = std::move(text);
    c.currentVersion = c.defaultsVersion;
    c.haveCurrent = true;
  }
  return c.current;
}

kb::Key key(std::string_view field) { return current().key(field); }

std::vector<std::pair<std::string, kb::Key>> remaps() {
  std::vector<std::pair<std::string, kb::Key>> out;
  const kb::KeyMap& d = defaults();
  for (const auto& [field, k] : current().bindings())
    if (k != d.key(field)) out.emplace_back(field, k);
  return out;
}

bool isPadField(std::string_view field) { return field.substr(0, 6) == "Joypad"; }

bool fits(std::string_view field, kb::Key key) {
  return isPadField(field) ? isPadButton(key) : isKeyboardKey(key);
}

Change rebind(std::string_view field, kb::Key key) {
  Change change;
  kb::KeyMap map = current();
  const kb::Key old = map.key(field);
  // A field without a key in the map is unknown. The throw is refused because it is changed
  // through the lift.
  if (old == kb::Key::None || field == kThrowField) {
    change.refused = "not an action of the key map";
    return change;
  }
  if (!fits(field, key)) {
    change.refused = isPadField(field) ? "needs a pad button" : "needs a keyboard key";
    return change;
  }
  change.done = true;
  // Choosing the key already held counts as done, but nothing is stored and changed is not raised.
  if (key == old) return change;
  const std::string other = holderOf(map, field, key);
  // With punch on C and lift and throw on D, binding punch to D gives C to whichever of the two
  // holderOf() named. Its partner still holds D, so it gets C as well; otherwise punch would share
  // D with it.
  if (!other.empty()) {
    change.swappedField = other;
    change.swappedTo = old;
    map.set(other, old);
    if (other == kThrowField && map.key(kLiftField) == key) map.set(kLiftField, old);
    if (other == kLiftField && map.key(kThrowField) == key) map.set(kThrowField, old);
  }
  // The throw follows only while it still shares the lift's old key.
  if (field == kLiftField && map.key(kThrowField) == old) map.set(kThrowField, key);
  map.set(field, key);
  store(map);
  changed.raise();
  return change;
}

void resetToDefaults() {
  kb::SettingsStore::shared().setString(kStoreKey, "{}");
  changed.raise();
}

std::string displayName(kb::Key key) {
  if (isPadButton(key)) {
    static const char* const kPad[] = {"A",          "B",          "X",           "Y",   "BACK", "GUIDE",
                                       "START",      "L3",         "R3",          "LB",  "RB",   "D-PAD UP",
                                       "D-PAD DOWN", "D-PAD LEFT", "D-PAD RIGHT", "MISC"};
    // fits the sixteen labels because isPadButton() admits only buttons 0 to 15; button 6 shows
    // "START".
    return kPad[static_cast<int>(key) - static_cast<int>(kb::Key::JoystickButton0)];
  }
  std::string s(kb::keyName(key));
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; });
  return s;
}

std::string helpLine() {
  auto name = [](const char* field) {
    const kb::Key k = key(field);
    return k == kb::Key::Escape ? std::string("ESC") : displayName(k);
  };
  // One remapped direction is enough to list all four keys by name.
  const bool arrows = key("Left") == kb::Key::Left && key("Right") == kb::Key::Right &&
                      key("Up") == kb::Key::Up && key("Down") == kb::Key::Down;
  const std::string move =
      arrows ? "ARROWS" : name("Left") + " " + name("Right") + " " + name("Up") + " " + name("Down");
  return move + " move    " + name("PunchKey") + " punch    " + name("KickKey") + " kick    " +
         name("DefendKey") + " defend    " + name("JumpKey") + " jump    " + name(kLiftField) +
         " lift / throw    " + name("PauseKey") + " pause";
}

// Clearing haveDefaults and haveCurrent makes the next lookup read the key file's bindings and the
// stored text again.
void forgetCache() { cache() = Cache{}; }

}  // namespace FighterKeys
