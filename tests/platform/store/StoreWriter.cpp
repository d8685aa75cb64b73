// Test helper: opens the store in argv[1] and writes "Counter" with increasing values, for ever.
// After each write that reports success it prints the value on stdout (unbuffered), so the test that
// kills it knows the last value that was certainly on disk.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_writer DIR\n");
    return 2;
  }
  kb::setLogEcho(true);
  auto store = kb::SettingsStore::open(argv[1]);
  for (int value = store->getInt("Counter", 0) + 1;; ++value) {
    if (!store->setInt("Counter", value)) return 1;
    std::string line = std::to_string(value) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
