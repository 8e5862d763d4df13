#include "common/atomic_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.h"

namespace {

std::string randomSuffix() {
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Fall back on the clock and pid; uniqueness is still enforced by O_EXCL.
    const auto seed = static_cast<unsigned long>(::getpid()) * 2654435761UL ^ static_cast<unsigned long>(time(nullptr));
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 8));
  }
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (unsigned char b : bytes) {
    s += alphabet[b % 36];
    s += alphabet[(b / 36) % 36];
  }
  return s;
}

// Closes and removes the temporary file unless it was renamed.
struct TempFile {
  int fd = -1;
  std::string path;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

Status writeFileAtomic(const std::string& path, std::string_view content, mode_t mode,
                       std::string_view tempPrefix) {
  const std::string dir = dirName(path);
  TempFile tmp;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = joinPath(dir, std::string(tempPrefix) + randomSuffix());
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      tmp.fd = fd;
      tmp.path = std::move(candidate);
      break;
    }
    if (errno != EEXIST) return fail(systemError("create temporary file in " + dir, errno));
  }
  if (tmp.fd < 0) return fail(systemError("create temporary file in " + dir, EEXIST));

  if (::fchmod(tmp.fd, mode) != 0) return fail(systemError("chmod " + tmp.path, errno));
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(tmp.fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("write " + tmp.path, errno));
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(tmp.fd) != 0) return fail(systemError("sync " + tmp.path, errno));
  const int fd = tmp.fd;
  tmp.fd = -1;
  if (::close(fd) != 0) return fail(systemError("close " + tmp.path, errno));
  if (::rename(tmp.path.c_str(), path.c_str()) != 0) return fail(systemError("rename " + tmp.path + " " + path, errno));
  tmp.path.clear();
  return ok();
}
