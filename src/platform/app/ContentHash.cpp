/*
 * Reduces the play-relevant files under a folder to one 64-bit number. contentHash lists and sorts
 * them, then feeds names, bytes and sizes through mix; the other functions turn the result into
 * text and keep the game's own for the life of the process.
 */
#include "platform/app/ContentHash.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/content/Content.h"

namespace kb {

namespace {

constexpr std::uint64_t kOffset = 1469598103934665603ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

// Without the cast to unsigned, bytes from 0x80 up would sign-extend where char is signed and give
// another hash there.
void mix(std::uint64_t& h, const char* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= kPrime;
  }
}

// Looks at the first path component, so a "sounds" folder deeper down still counts.
bool countsForPlay(const std::filesystem::path& relative) {
  const std::string top = relative.begin() == relative.end() ? "" : relative.begin()->string();
  return top != "sounds" && top != "pictures" && relative != "FORMAT.md";
}

}  // namespace

std::uint64_t contentHash(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::filesystem::path relative = it->path().lexically_relative(root);
    if (countsForPlay(relative)) files.push_back(relative);
  }
  // Directory iteration has no fixed order; sorting makes the hash repeatable.
  std::sort(files.begin(), files.end());
  std::uint64_t h = kOffset;
  std::vector<char> buffer(1 << 16);
  for (const auto& relative : files) {
    const std::string name = relative.generic_string();
    mix(h, name.data(), name.size() + 1);  // with its terminating zero: "ab"+"c" is not "a"+"bc"
    std::ifstream in(root / relative, std::ios::binary);
    std::uint64_t size = 0;
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read usually falls short and fails the stream, yet its bytes still count.
      const auto got = static_cast<std::size_t>(in.gcount());
      mix(h, buffer.data(), got);
      size += got;
    }
    const std::string sizeText = std::to_string(size);
    mix(h, sizeText.data(), sizeText.size() + 1);
  }
  return h;
}

std::string contentHashText(const std::filesystem::path& root) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(contentHash(root)));
  return hex;
}

const std::string& gameContentHash() {
  static const std::string text = contentHashText(Content::defaultRoot());
  return text;
}

}  // namespace kb
