// An owned file descriptor, closed when its owner goes out of scope, and the
// whole-buffer read and write loops that every caller needs.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/error.h"

namespace brindle::fileserver {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return isOpen(); }
  // Closes now; a close error is of no use to callers that did not write.
  void reset(int fd = -1);
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// "/proc/self/fd/<fd>": the file open at `fd`, which a call that follows
// links reaches exactly, also through an O_PATH descriptor.
std::string procFdPath(int fd);

// Writes every byte, retrying after interruptions and short writes; `what`
// names the file in the error.
Status writeAll(int fd, std::string_view data, std::string_view what);
// Reads until end of file.
Result<std::string> readAll(int fd, std::string_view what);

}  // namespace brindle::fileserver
