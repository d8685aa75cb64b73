#pragma once
// AtomicFile: replaces a file's whole content so that a crash at any moment leaves either the old
// content or the new one on disk, never a mix.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kb {

/// Writes `bytes` to `path` through a temporary file `<path>.tmp-XXXXXX` in the same directory:
/// write, fsync, rename over `path`, fsync the directory. The temporary file is created exclusively
/// under a fresh name (mode 0600), so a link or file planted under that name in a shared directory is
/// never followed or written. Returns empty on success, else one short reason ("rename: ...").
/// On failure `path` is untouched and the temporary file is removed. Blocks until the data is on disk
/// (a few milliseconds on most disks). One process at a time may write a given path.
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// Called at each step of `writeFileAtomically`: "created", "written", "synced", "renamed" and
/// "directory synced", in that order, for tests that stop a process at an exact point of a write.
/// Null (the default) calls nothing.
using AtomicWriteStepHook = void (*)(const char* step);
void setAtomicWriteStepHook(AtomicWriteStepHook hook);

/// An exclusive lock on a data directory, held by this process: flock on the directory itself (no
/// file is created). Several holders in one process
/// share the one lock; another process cannot take it until every holder here is gone (or the
/// process dies: the kernel drops the lock). Empty when the lock is held by another process or
/// cannot be taken; `error` then says why ("held by another process", "open: ...").
class DirectoryLock {
 public:
  static std::shared_ptr<DirectoryLock> acquire(const std::filesystem::path& directory, std::string& error);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  DirectoryLock(std::string key, int fd) : m_key(std::move(key)), m_fd(fd) {}
  std::string m_key;
  int m_fd;
};

/// Removes temporary files of `writeFileAtomically(path, ...)` that a killed process left behind
/// (regular files and links named `<path>.tmp-XXXXXX`; a link is removed, never its target). Returns
/// how many were removed. Call it before the first write, while no other writer of `path` runs.
int removeStaleTemporaryFiles(const std::filesystem::path& path);

/// Copies the regular file `from` to `to`, which must not exist: it is created exclusively (mode 0600)
/// and never through a link. Returns empty on success, "exists" when `to` is taken, else one short
/// reason; a partial copy is removed.
std::string copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to);

/// True when the two paths are regular files (not links) with the same bytes.
bool sameFileContent(const std::filesystem::path& a, const std::filesystem::path& b);

/// Largest content data file (JSON: clips, controllers, key and axis files, layers) read into
/// memory; the shipped ones are a few hundred kilobytes at most.
inline constexpr std::size_t kMaxContentFileBytes = 16u << 20;

/// Reads a whole regular file. Returns false with a short reason in `error` if it cannot be read, is
/// not a regular file (a FIFO, a device, a directory, a link to one: refused without blocking) or is
/// larger than `maxBytes`.
bool readWholeFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                   std::string& error);

}  // namespace kb
