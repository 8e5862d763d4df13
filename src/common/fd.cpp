/*
 * Closes an owned descriptor, builds its /proc path, and loops read and write until the whole
 * buffer is moved, retrying on EINTR.
 */
#include "common/fd.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace brindle::fileserver {

void Fd::reset(int fd) {
  // The old descriptor is closed before the new one is taken; its close result is dropped.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string procFdPath(int fd) {
  char digits[16];
  // to_chars writes the digits without a terminator; its returned pointer marks where they end.
  return "/proc/self/fd/" + std::string(digits, std::to_chars(digits, digits + sizeof digits, fd).ptr);
}

Status writeAll(int fd, std::string_view data, std::string_view what) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("write " + std::string(what), errno));
    }
    // A short write only consumes the bytes written; the loop sends the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return ok();
}

Result<std::string> readAll(int fd, std::string_view what) {
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("read " + std::string(what), errno));
    }
    // A read of 0 bytes is end of file, and the gathered text is returned.
    if (n == 0) return out;
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace brindle::fileserver
