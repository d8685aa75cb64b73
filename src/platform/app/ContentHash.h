#pragma once
// The hash of the content that affects play: every file under the content folder except the sounds,
// the pictures and the format notes (a reskin of looks or sounds keeps old replays valid; a changed
// template, scene, clip, data table or key map does not).

#include <cstdint>
#include <filesystem>
#include <string>

namespace kb {

/// FNV-1a (64 bits) over each file's path relative to `root`, its size and its bytes, in path order.
/// Files that cannot be read count as empty (the run itself then reports them).
std::uint64_t contentHash(const std::filesystem::path& root);
/// The same as 16 lower-case hex digits.
std::string contentHashText(const std::filesystem::path& root);
/// `contentHashText` of the game's content root, computed once per process.
const std::string& gameContentHash();

}  // namespace kb
