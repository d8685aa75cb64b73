// The player's key map: stored remaps over the shipped keys, read back after a restart, swaps of a key
// another action holds, the reset, and stored values that cannot be used.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "InputTestFixture.h"
#include "platform/store/SettingsStore.h"
#include "player/FighterKeys.h"

namespace kb {
namespace {

// Checks that the player's key map survives being stored, read back and damaged, against a
// settings store in a temporary folder that the fixture swaps in for the shared one. The tests
// change the map through rebind() and resetToDefaults(), or write the stored text directly, then
// call restart() so that the next key() has to work from the file and not from memory. FighterKeys
// and the shared store are process-wide state, so the fixture puts both back afterwards. The log
// recorded by the base fixture shows what a bad text cost.
class KeyMapStore : public test::InputLayer {
 protected:
  KeyMapStore()
      : m_dir(std::filesystem::temp_directory_path() / ("kb-fighter-keys-" + std::to_string(::getpid()))) {
    // A folder left by an earlier run or by the previous test would bring its remaps along, so it
    // goes before the store opens.
    std::filesystem::remove_all(m_dir);
    m_previous = SettingsStore::setShared(SettingsStore::open(m_dir));
  }
  ~KeyMapStore() override {
    // The real store returns before the cache is dropped, so a later read cannot pick up this
    // test's remaps, and the folder is deleted only once the test's store is no longer the shared
    // one.
    SettingsStore::setShared(std::move(m_previous));
    FighterKeys::forgetCache();
    std::filesystem::remove_all(m_dir);
  }
  /// A new process: the store read back from its file, nothing cached.
  void restart() {
    // Both steps are needed: with the old cache kept, the keys would be answered from memory and
    // the file would never be tested.
    SettingsStore::setShared(SettingsStore::open(m_dir));
    FighterKeys::forgetCache();
  }
  std::filesystem::path m_dir;
  std::unique_ptr<SettingsStore> m_previous;
};

TEST_F(KeyMapStore, RemapsSurviveARestartAndTheResetRemovesThem) {
  EXPECT_EQ(FighterKeys::key("PunchKey"), Key::C);
  EXPECT_EQ(FighterKeys::key("PauseKey"), Key::Escape);
  EXPECT_EQ(FighterKeys::key("JoypadPause"), Key::JoystickButton6);
  EXPECT_TRUE(FighterKeys::remaps().empty());
  EXPECT_FALSE(SettingsStore::shared().hasKey(FighterKeys::kStoreKey)) << "nothing stored until a change";
  EXPECT_EQ(FighterKeys::helpLine(),
            "ARROWS move    C punch    X kick    Z defend    SPACE jump    D lift / throw    ESC pause")
      << "the help the level shows with the shipped keys (tools/make-ui.py)";

  int changes = 0;
  const SubscriptionId sub = FighterKeys::changed.subscribe([&] { ++changes; });
  EXPECT_TRUE(FighterKeys::rebind("PunchKey", Key::V).done);
  EXPECT_TRUE(FighterKeys::rebind("JoypadKick", Key::JoystickButton10).done);
  EXPECT_TRUE(FighterKeys::rebind("PK_PickupKey", Key::F).done);
  EXPECT_TRUE(FighterKeys::rebind("PauseKey", Key::P).done);
  // One notice per rebind, even for the lift's key, which moves the throw's key as well.
  EXPECT_EQ(changes, 4);

  restart();
  EXPECT_EQ(FighterKeys::key("PunchKey"), Key::V);
  EXPECT_EQ(FighterKeys::key("JoypadKick"), Key::JoystickButton10);
  EXPECT_EQ(FighterKeys::key("PK_PickupKey"), Key::F);
  EXPECT_EQ(FighterKeys::key("PK_ThrowKey"), Key::F) << "the throw shares the lift's key";
  EXPECT_EQ(FighterKeys::key("PauseKey"), Key::P);
  EXPECT_EQ(FighterKeys::key("KickKey"), Key::X) << "untouched keys stay";
  // Four rebinds give five remaps, because PK_ThrowKey is listed beside the PK_PickupKey it
  // follows.
  EXPECT_EQ(FighterKeys::remaps().size(), 5u);
  // One changed direction is enough for the help line to name all four keys in place of ARROWS.
  EXPECT_TRUE(FighterKeys::rebind("Left", Key::A).done);
  EXPECT_EQ(
      FighterKeys::helpLine(),
      "A RIGHT UP DOWN move    V punch    X kick    Z defend    SPACE jump    F lift / throw    P pause");
  EXPECT_TRUE(FighterKeys::rebind("Left", Key::Left).done);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();

  // A manager made now takes the remaps over the key file.
  InputManager& im = manager(false);
  EXPECT_EQ(im.PunchKey, Key::V);
  EXPECT_EQ(im.PK_ThrowKey, Key::F);
  EXPECT_EQ(im.JoypadKick, Key::JoystickButton10);

  FighterKeys::resetToDefaults();
  // Four rebinds, then Left to A and back, make six; the reset adds a single notice however many
  // keys it restores.
  EXPECT_EQ(changes, 7);
  // After a reset the entry stays in the store as an empty object, unlike the untouched store at
  // the start, which has no entry.
  EXPECT_EQ(SettingsStore::shared().getString(FighterKeys::kStoreKey), "{}");
  EXPECT_EQ(im.PunchKey, Key::C) << "a live manager follows the reset at once";
  restart();
  EXPECT_EQ(FighterKeys::key("PunchKey"), Key::C);
  EXPECT_TRUE(FighterKeys::remaps().empty());
  // The subscriber holds a reference to the local counter, so it must be gone before the test
  // returns.
  FighterKeys::changed.unsubscribe(sub);
}

TEST_F(KeyMapStore, AKeyAnotherActionHoldsIsSwappedAndTheWrongDeviceIsRefused) {
  struct Case {
    const char* name;
    const char* field;
    Key key;
    bool done;
    const char* swapped;  // the field that took the old key, or ""
    // Checked twice, right after the rebind and after a restart; left empty for the unknown
    // action.
    std::vector<std::pair<const char*, Key>> after;
  };
  const std::vector<Case> cases = {
      {"a free key", "PunchKey", Key::V, true, "", {{"PunchKey", Key::V}, {"KickKey", Key::X}}},
      {"kick's key: kick takes punch's",
       "PunchKey",
       Key::X,
       true,
       "KickKey",
       {{"PunchKey", Key::X}, {"KickKey", Key::C}}},
      {"the lift's key: lift and throw take punch's",
       "PunchKey",
       Key::D,
       true,
       "PK_PickupKey",
       {{"PunchKey", Key::D}, {"PK_PickupKey", Key::C}, {"PK_ThrowKey", Key::C}}},
      {"a movement key", "JumpKey", Key::Up, true, "Up", {{"JumpKey", Key::Up}, {"Up", Key::Space}}},
      {"pad buttons swap among the pad's",
       "JoypadPunch",
       Key::JoystickButton0,
       true,
       "JoypadJump",
       {{"JoypadPunch", Key::JoystickButton0}, {"JoypadJump", Key::JoystickButton2}}},
      {"the same key is no change", "KickKey", Key::X, true, "", {{"KickKey", Key::X}}},
      {"a pad button for a keyboard action",
       "PunchKey",
       Key::JoystickButton5,
       false,
       "",
       {{"PunchKey", Key::C}}},
      {"a keyboard key for the pad",
       "JoypadPunch",
       Key::V,
       false,
       "",
       {{"JoypadPunch", Key::JoystickButton2}}},
      {"a mouse button", "KickKey", Key::Mouse0, false, "", {{"KickKey", Key::X}}},
      {"no key", "KickKey", Key::None, false, "", {{"KickKey", Key::X}}},
      {"an unknown action", "FlyKey", Key::F, false, "", {}},
      {"the throw alone (it follows the lift)", "PK_ThrowKey", Key::F, false, "", {{"PK_ThrowKey", Key::D}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one store and expect the shipped keys. Without the reset, the second case would
    // find punch on V from the first, and kick would be handed V instead of C.
    FighterKeys::resetToDefaults();
    const FighterKeys::Change change = FighterKeys::rebind(c.field, c.key);
    EXPECT_EQ(change.done, c.done);
    // A reason is given exactly when the rebind is refused.
    EXPECT_EQ(change.refused.empty(), c.done) << change.refused;
    EXPECT_EQ(change.swappedField, c.swapped);
    for (const auto& [field, key] : c.after) EXPECT_EQ(FighterKeys::key(field), key) << field;
    // For a refused rebind this also shows that nothing of it reached the store.
    restart();
    for (const auto& [field, key] : c.after)
      EXPECT_EQ(FighterKeys::key(field), key) << field << " after a restart";
  }
  // Refusals are reported through the returned Change and leave no warning in the log.
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(KeyMapStore, UnusableStoredEntriesAreOneLineEachAndKeepTheirDefault) {
  struct Case {
    const char* name;
    std::string stored;
    const char* line;   // the one warning expected
    bool kickRemapped;  // the good entry beside it still counts
  };
  // Text that does not parse to an object loses everything, even a good KickKey ahead of the
  // damage, while a bad entry in a sound object loses only itself. A stored key that another
  // action holds is dropped, not swapped as rebind() would do: punch on "z" stays on C and
  // DefendKey keeps Z.
  const std::vector<Case> cases = {
      {"not JSON", "{\"KickKey\": \"k\", \"PunchKey\": ", "stored key map is not a JSON object", false},
      {"not an object", "[\"k\"]", "stored key map is not a JSON object", false},
      {"an unknown key name", R"({"KickKey": "k", "PunchKey": "hyperspace"})",
       "/PunchKey: \"hyperspace\" is not a key name, keeping 'c'", true},
      {"not a text", R"({"KickKey": "k", "PunchKey": 5})", "/PunchKey: 5 is not a key name", true},
      {"an unknown action", R"({"KickKey": "k", "FlyKey": "f"})", "/FlyKey: unknown action", true},
      {"a pad button for the keyboard", R"({"KickKey": "k", "PunchKey": "joystick button 3"})",
       "/PunchKey: 'joystick button 3' is not a keyboard key, keeping 'c'", true},
      {"a key for the pad", R"({"KickKey": "k", "JoypadPunch": "v"})",
       "/JoypadPunch: 'v' is not a pad button", true},
      {"a key another action holds", R"({"KickKey": "k", "PunchKey": "z"})",
       "/PunchKey: 'z' is already DefendKey's key, keeping 'c'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsStore::shared().setString(FighterKeys::kStoreKey, c.stored);
    restart();
    // Cleared after the restart, so that only lines from reading the map are counted.
    logs.clear();
    EXPECT_EQ(FighterKeys::key("PunchKey"), Key::C);
    EXPECT_EQ(FighterKeys::key("JoypadPunch"), Key::JoystickButton2);
    EXPECT_EQ(FighterKeys::key("KickKey"), c.kickRemapped ? Key::K : Key::X);
    spawnWith<InputManager>("InputManager");  // a scene's manager reads the same text: no new line
    EXPECT_EQ(FighterKeys::key("PunchKey"), Key::C);
    EXPECT_EQ(logs.count(c.line), 1) << logs.text();
    // Together with the count above, this rules out a second warning of different wording.
    EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  }
  // A value of another type under the key (a hand-edited file): one line, every default.
  SettingsStore::shared().setInt(FighterKeys::kStoreKey, 3);
  restart();
  logs.clear();
  EXPECT_EQ(FighterKeys::key("KickKey"), Key::X);
  // The repeated read is deliberate: the warning must not be logged again.
  EXPECT_EQ(FighterKeys::key("KickKey"), Key::X);
  EXPECT_EQ(logs.count("stored key map is not a JSON object"), 1) << logs.text();
  // A rebind from there writes a clean map.
  EXPECT_TRUE(FighterKeys::rebind("KickKey", Key::K).done);
  restart();
  EXPECT_EQ(FighterKeys::key("KickKey"), Key::K);
}

// Damaged stored texts (a hand-edited or corrupted settings file): no crash, every key keeps its
// default or its good remap, and the log stays a few short, printable lines.
TEST_F(KeyMapStore, ADamagedStoredTextCostsAFewPrintableLinesAndNeverTheStart) {
  // Balanced brackets, so the depth alone is the problem; a parser that recurses for each level
  // could exhaust the stack.
  std::string deep = R"({"KickKey": )";
  for (int i = 0; i < 60000; ++i) deep += '[';
  for (int i = 0; i < 60000; ++i) deep += ']';
  deep += '}';
  std::string manyUnknown = "{";
  for (int i = 0; i < 100000; ++i) manyUnknown += "\"Fly" + std::to_string(i) + "\": \"f\", ";
  manyUnknown += "\"KickKey\": \"k\"}";
  // The good entry comes first here and is kept, with at most 13 lines for 40 unknown names.
  std::string someUnknown = R"({"KickKey": "k")";
  for (int i = 0; i < 40; ++i) someUnknown += ", \"Fly" + std::to_string(i) + "\": \"f\"";
  someUnknown += "}";
  struct Case {
    const char* name;
    std::string stored;
    bool kickRemapped;
    std::size_t maxLines;
  };
  // A nested object with content discards the whole map, but an empty one costs only its own
  // entry. The control bytes are written as JSON escapes, so they appear only once the text is
  // parsed.
  const std::vector<Case> cases = {
      {"nested 60,000 deep", deep, false, 1},
      {"a nested value beside a good one", R"({"KickKey": "k", "PunchKey": {"a": {"b": 1}}})", false, 1},
      {"2 MB of text", R"({"KickKey": ")" + std::string(2 << 20, 'k') + R"("})", false, 1},
      {"100,000 unknown actions", manyUnknown, false, 1},
      {"40 unknown actions", someUnknown, true, 13},
      {"an object as the value", R"({"KickKey": "k", "PunchKey": {}})", true, 1},
      {"control bytes in the names",
       "{\"KickKey\": \"k\", \"Fly\\u0000\\u001b[2J\": \"f\", \"PunchKey\": "
       "\"\\u001b]0;owned\\u0007\"}",
       true, 2},
      {"a long key name", R"({"KickKey": "k", "PunchKey": ")" + std::string(5000, 'q') + R"("})", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsStore::shared().setString(FighterKeys::kStoreKey, c.stored);
    restart();
    logs.clear();
    EXPECT_EQ(FighterKeys::key("PunchKey"), Key::C);
    EXPECT_EQ(FighterKeys::key("KickKey"), c.kickRemapped ? Key::K : Key::X);
    // Damage must not pass silently either.
    EXPECT_GE(logs.lines().size(), 1u);
    EXPECT_LE(logs.lines().size(), c.maxLines) << logs.text().substr(0, 2000);
    for (const auto& line : logs.lines()) {
      // The 5,000-letter key name therefore has to be shortened before it is logged.
      EXPECT_LE(line.text.size(), 200u) << line.text.substr(0, 200);
      // The cast matters where char is signed: bytes from 0x80 up would be negative and be taken
      // for control bytes.
      for (char ch : line.text)
        ASSERT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            << "a raw control byte in: " << line.text;
    }
  }
}

}  // namespace
}  // namespace kb
