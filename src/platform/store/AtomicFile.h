#pragma once
// AtomicFile: replaces a file's whole content so that a crash at any moment leaves either the old
// content or the new one on disk, never a mix.

#include <filesystem>
#include <string>
#include <string_view>

namespace kb {

/// Writes `bytes` to `path` through `<path>.tmp` in the same directory: write, fsync, rename over
/// `path`, fsync the directory. Returns empty on success, else one short reason ("rename: ...").
/// On failure `path` is untouched and the temporary file is removed. Blocks until the data is on disk
/// (a few milliseconds on most disks). One process at a time may write a given path.
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// Reads a whole regular file. Returns false with a short reason in `error` if it cannot be read or
/// is larger than `maxBytes`.
bool readWholeFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                   std::string& error);

}  // namespace kb
