// Fuzzes reading the settings store's file. Beyond not crashing: whatever loads must save, and load
// back as the same values and the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/store/SettingsFile.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "store_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::setLogEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kb::SettingsDecodeResult first = kb::decodeSettings(text);
  if (!first.ok()) {
    if (first.error.empty()) fail("a failed decode gave no reason");
    return 0;
  }
  std::optional<std::string> encoded = kb::encodeSettings(first.values);
  if (!encoded) fail("values that loaded cannot be saved");
  kb::SettingsDecodeResult second = kb::decodeSettings(*encoded);
  if (!second.ok()) fail("a saved file does not load");
  if (second.values != first.values) fail("a saved file loads as other values");
  std::optional<std::string> again = kb::encodeSettings(second.values);
  if (!again || *again != *encoded) fail("saving the same values twice gives different text");
  return 0;
}
