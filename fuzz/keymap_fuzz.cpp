// Fuzzes the player's stored key map (the settings store's "keyMap" text read over the shipped
// keys). Beyond not crashing: every key in force fits its action's device, no key serves two actions
// of one device, and the log stays a few short, printable lines whatever the text holds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "player/FighterKeys.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "keymap_fuzz: %s %s\n", what, detail.substr(0, 200).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::setLogEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kb::SettingsStore::setShared(kb::SettingsStore::createInMemory());
  // A text the store refuses (not UTF-8) is not stored: the defaults stay, which is checked too.
  kb::SettingsStore::shared().setString(FighterKeys::kStoreKey, text);
  FighterKeys::forgetCache();
  kb::LogCapture log;
  const kb::KeyMap& keys = FighterKeys::current();
  // Warnings are capped per text (plus a count, plus one per clash undone, at most one per action).
  if (log.lines().size() > 40) fail("too many log lines:", std::to_string(log.lines().size()));
  for (const kb::LogLine& line : log.lines()) {
    if (line.text.size() > 400) fail("a log line too long:", line.text);
    for (char ch : line.text)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) fail("a raw control byte in:", line.text);
  }
  for (const auto& [field, key] : keys.bindings()) {
    if (!FighterKeys::fits(field, key)) fail("a key of the wrong device for", field);
    for (const auto& [other, otherKey] : keys.bindings()) {
      const bool liftPair = (field == "PK_PickupKey" && other == "PK_ThrowKey") ||
                            (field == "PK_ThrowKey" && other == "PK_PickupKey");
      if (other != field && !liftPair && otherKey == key &&
          FighterKeys::isPadField(field) == FighterKeys::isPadField(other) &&
          (key != FighterKeys::defaults().key(field) || key != FighterKeys::defaults().key(other)))
        fail("one key serves two actions:", field + " " + other);
    }
  }
  // The same text is checked once: reading it again logs nothing.
  log.clear();
  FighterKeys::current();
  if (!log.lines().empty()) fail("the same stored text was logged twice");
  return 0;
}
