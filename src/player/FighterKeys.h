#pragma once
// FighterKeys: the fighter's keys in force for the whole process — the shipped keys with the player's
// remaps from the settings store over them — and the changes the settings screen makes to them.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "platform/input/Key.h"
#include "platform/input/KeyMap.h"

namespace FighterKeys {

/// The settings-store key of the player's remaps: a JSON object `{"Field": "key name", ...}` holding
/// only the bindings that differ from the shipped keys.
inline constexpr const char* kStoreKey = "keyMap";

/// One line of the settings screen: its label, its keyboard field and its pad field (empty: the pad
/// does it with the left stick, which is not remapped).
struct Action {
  const char* label;
  const char* keyField;
  const char* padField;
};
/// Left, right, up, down, jump, punch, kick, block, lift / throw, pause — in the screen's order.
const std::vector<Action>& actions();

/// The shipped keys: every key field of the input manager (its authored default with
/// content/input/fighter-keys.json over it), then "PauseKey" (escape) and "JoypadPause" (joystick
/// button 6). "PK_ThrowKey" rides along with "PK_PickupKey" and is not an action of its own.
const kb::KeyMap& defaults();

/// The keys in force: the defaults with the stored remaps over them. An unusable stored entry (not
/// JSON, an unknown field, not a key name, a key of the other device, a key another action already
/// holds) gets one log line and keeps its default; the same stored text is checked and logged once.
const kb::KeyMap& current();
/// The key in force for `field`; None for an unknown field.
kb::Key key(std::string_view field);
/// The stored remaps that are in force (field and key): what differs from the defaults.
std::vector<std::pair<std::string, kb::Key>> remaps();

/// Whether `field` is one of the pad's ("Joypad…"); its keys are gamepad buttons. The others take
/// keyboard keys only (no mouse buttons: the pointer drives the interface).
bool isPadField(std::string_view field);
/// Whether `key` may be bound to `field` (the right device, not None).
bool fits(std::string_view field, kb::Key key);

/// What a rebind did.
struct Change {
  bool done = false;
  /// Why it was refused (unknown field, a key of the other device), for the screen's status line.
  std::string refused;
  /// The action of the same device that held the key and took this one's old key instead; empty when
  /// the key was free.
  std::string swappedField;
  kb::Key swappedTo = kb::Key::None;
};
/// Binds `field` to `key` and stores the remaps. A key another action of the same device holds is
/// swapped: that action takes `field`'s old key. Rebinding "PK_PickupKey" moves "PK_ThrowKey" along
/// while the two are one key. Raises `changed` when something changed.
Change rebind(std::string_view field, kb::Key key);
/// Every key back to the shipped ones; the stored remaps become "{}". Raises `changed`.
void resetToDefaults();

/// Raised after each change of the keys in force; live input managers re-read their keys.
inline kb::Event<> changed;

/// The upper-case label a key shows on the screen ("SPACE", "LEFT SHIFT", pad buttons by the
/// standard layout: "A", "B", "X", "Y", "BACK", "START", "LB", ...).
std::string displayName(kb::Key key);

/// The level's keyboard help for the keys in force: "ARROWS move    C punch    X kick    Z defend
/// SPACE jump    D lift / throw    ESC pause" with the shipped keys.
std::string helpLine();

/// Forgets the cached defaults and the checked stored text (tests that swap the key file or store).
void forgetCache();

}  // namespace FighterKeys
