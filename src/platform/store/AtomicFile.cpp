/*
 * Replaces, copies, compares and reads whole files through POSIX calls, and locks a directory
 * against other processes. Most failures travel as short strings in which empty means success, so
 * later steps test `error.empty()` and the first failure is the one reported. A replacement goes
 * into a temporary file that is synced and closed before rename puts it over the target; the
 * directory is synced last. Descriptors sit in Fd so that early returns close them, while
 * DirectoryLock keeps its own open for as long as the lock lives. The step hook and the table of
 * held locks are shared by the whole process.
 */
#include "platform/store/AtomicFile.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kb {
namespace {

std::string failure(const char* step, int err) { return fmt::format("{}: {}", step, std::strerror(err)); }

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  // close() reports write-back errors on some file systems, so its result counts.
  int release() {
    // Forgetting the number keeps the destructor from closing it again, when it might already
    // belong to another open file.
    int r = ::close(m_fd);
    m_fd = -1;
    return r;
  }

 private:
  int m_fd;
};

// write() may take fewer bytes than asked, so the loop moves on by what was taken: of 100 bytes, a
// result of 60 leaves 40 for the next call. Empty input makes no call and succeeds.
std::string writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("write", errno);
    p += n, left -= static_cast<std::size_t>(n);
  }
  return {};
}

AtomicWriteStepHook g_stepHook = nullptr;
void step(const char* name) {
  if (g_stepHook) g_stepHook(name);
}

constexpr const char* kTempSuffix = ".tmp-";
// Has to equal the number of X characters in the template, since removeStaleTemporaryFiles
// recognises leftovers by this exact length.
constexpr std::size_t kTempRandomChars = 6;  // mkstemp's XXXXXX

}  // namespace

void setAtomicWriteStepHook(AtomicWriteStepHook hook) { g_stepHook = hook; }

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  // The name extends the target's own path because rename() cannot cross file systems. mkostemp
  // replaces the X characters in place, so this must be a writable string, and `tmp` is set only
  // after that call.
  std::string tmpName = path.string() + kTempSuffix + std::string(kTempRandomChars, 'X');
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";

  std::string error;
  std::filesystem::path tmp;
  {
    // mkostemp creates with O_CREAT | O_EXCL: it fails on any existing name, links included.
    Fd fd(::mkostemp(tmpName.data(), O_CLOEXEC));
    if (fd.get() < 0) return failure("create temporary file", errno);
    tmp = tmpName;
    step("created");
    error = writeAll(fd.get(), bytes);
    if (error.empty()) step("written");
    // The data must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at missing or partial content.
    if (error.empty() && ::fsync(fd.get()) != 0) error = failure("fsync", errno);
    if (error.empty()) step("synced");
    // The descriptor is closed even after an earlier failure, but then its result must not replace
    // the first reason.
    if (fd.release() != 0 && error.empty()) error = failure("close", errno);
  }
  if (error.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) error = failure("rename", errno);
  if (!error.empty()) {
    ::unlink(tmp.c_str());
    return error;
  }
  step("renamed");
  // Without this the rename itself may be lost in a power cut, bringing back the old file.
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename has already happened, so an error from here on is returned with the new content in
  // place under `path`.
  if (dirFd.get() < 0) return failure("open directory for fsync", errno);
  if (::fsync(dirFd.get()) != 0) return failure("fsync directory", errno);
  step("directory synced");
  return {};
}

namespace {
// The locks this process holds, by directory: a second store on one directory shares the lock.
std::map<std::string, std::weak_ptr<DirectoryLock>>& heldLocks() {
  // Weak pointers let a second caller find a live lock without the table itself keeping that lock
  // held.
  static std::map<std::string, std::weak_ptr<DirectoryLock>> locks;
  return locks;
}
}  // namespace

std::shared_ptr<DirectoryLock> DirectoryLock::acquire(const std::filesystem::path& directory,
                                                      std::string& error) {
  std::error_code ec;
  // Resolving links and ".." gives different spellings of one directory the same key; if that
  // fails, the path is used as given.
  std::filesystem::path dir = std::filesystem::weakly_canonical(directory, ec);
  if (ec) dir = directory;
  const std::string key = dir.string();
  // flock belongs to the open file description, so a second open and flock in this process would
  // be refused as if another process held the lock. Sharing the live lock avoids that.
  if (auto held = heldLocks()[key].lock()) return held;
  const int fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = failure("open", errno);
    return nullptr;
  }
  // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of waiting for its holder.
  // The reason is stored before close() can change errno.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error = errno == EWOULDBLOCK ? std::string("held by another process") : failure("flock", errno);
    ::close(fd);
    return nullptr;
  }
  std::shared_ptr<DirectoryLock> lock(new DirectoryLock(key, fd));
  heldLocks()[key] = lock;
  return lock;
}

DirectoryLock::~DirectoryLock() {
  auto& locks = heldLocks();
  // This lock's own weak pointer has expired by the time the destructor runs. An entry that is
  // still alive belongs to a newer lock on the same directory and must stay.
  if (auto it = locks.find(m_key); it != locks.end() && it->second.expired()) locks.erase(it);
  ::close(m_fd);  // drops the lock
}

int removeStaleTemporaryFiles(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const std::string prefix = path.filename().string() + kTempSuffix;
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Length and prefix must both match: for "a.json" the prefix "a.json.tmp-" has 11 characters,
    // so only names of 17 are considered.
    if (name.size() != prefix.size() + kTempRandomChars || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    std::error_code typeEc;
    const auto type = it->symlink_status(typeEc).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::symlink) continue;
    // unlink removes a link itself, never the file it points to.
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::string copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return failure("open", errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return failure("stat", errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // O_EXCL with O_CREAT refuses an existing name, and a link (even a dangling one) is existing.
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // SettingsStore compares the result with exactly "exists" to move on to its next copy name, so
  // the word is part of the contract.
  if (out.get() < 0) return errno == EEXIST ? "exists" : failure("create", errno);
  std::string error;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = failure("read", errno);
      break;
    }
    if (n == 0) break;
    error = writeAll(out.get(), std::string_view(buffer, static_cast<std::size_t>(n)));
    if (!error.empty()) break;
  }
  if (error.empty() && ::fsync(out.get()) != 0) error = failure("fsync", errno);
  if (out.release() != 0 && error.empty()) error = failure("close", errno);
  // Reached only after the exclusive create succeeded, so the file removed is the one this call
  // made.
  if (!error.empty()) ::unlink(to.c_str());
  return error;
}

bool sameFileContent(const std::filesystem::path& a, const std::filesystem::path& b) {
  Fd fa(::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  Fd fb(::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fa.get() < 0 || fb.get() < 0) return false;
  struct stat sa {
  }, sb{};
  if (::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0) return false;
  // Equal sizes are required up front, which settles most mismatches without reading and lets the
  // loop report equality when `a` ends.
  if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
  char ba[16 * 1024], bb[16 * 1024];
  for (;;) {
    ssize_t na = ::read(fa.get(), ba, sizeof ba);
    if (na < 0 && errno == EINTR) continue;
    if (na < 0) return false;
    if (na == 0) return true;
    // Regular files return full blocks until the end; read the same count from the other.
    std::size_t got = 0;
    // A read may return less than asked, so `bb` is filled up to `na` bytes to keep both blocks
    // aligned. If `b` ends early, the files count as different.
    while (got < static_cast<std::size_t>(na)) {
      ssize_t nb = ::read(fb.get(), bb + got, static_cast<std::size_t>(na) - got);
      if (nb < 0 && errno == EINTR) continue;
      if (nb <= 0) return false;
      got += static_cast<std::size_t>(nb);
    }
    if (std::memcmp(ba, bb, static_cast<std::size_t>(na)) != 0) return false;
  }
}

bool readWholeFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                   std::string& error) {
  // Non-blocking so that a FIFO planted under the name cannot hang the open; regular files ignore it.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    error = failure("open", errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = failure("stat", errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  out.clear();
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = failure("read", errno);
      return false;
    }
    if (n == 0) break;
    // Counts bytes actually read, not the size from fstat, so a file that grows meanwhile is still
    // caught. Exactly `maxBytes` is accepted: with a limit of 100 and 60 held, 40 more pass and 41
    // fail. On failure `out` may hold the part read so far.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = fmt::format("larger than {} bytes", maxBytes);
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace kb
