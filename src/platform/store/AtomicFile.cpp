#include "platform/store/AtomicFile.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    int r = ::close(m_fd);
    m_fd = -1;
    return r;
  }

 private:
  int m_fd;
};

}  // namespace

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";

  std::string error;
  {
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return failure("create temporary file", errno);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && error.empty()) {
      ssize_t n = ::write(fd.get(), p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        error = failure("write", errno);
      else
        p += n, left -= static_cast<std::size_t>(n);
    }
    if (error.empty() && ::fsync(fd.get()) != 0) error = failure("fsync", errno);
    if (fd.release() != 0 && error.empty()) error = failure("close", errno);
  }
  if (error.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) error = failure("rename", errno);
  if (!error.empty()) {
    ::unlink(tmp.c_str());
    return error;
  }
  // Without this the rename itself may be lost in a power cut, bringing back the old file.
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() < 0) return failure("open directory for fsync", errno);
  if (::fsync(dirFd.get()) != 0) return failure("fsync directory", errno);
  return {};
}

bool readWholeFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                   std::string& error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = fmt::format("larger than {} bytes", maxBytes);
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace kb
