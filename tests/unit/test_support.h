// Test helpers: put a pipe or a pseudo-terminal on standard input or output
// for the length of a scope, set environment variables temporarily, and read
// back what a canvas holds.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "common/utf8.h"
#include "terminal/canvas.h"

namespace brindle::fileserver {

// Puts `fd` in place of descriptor `target` until the scope ends.
class FdSwap {
 public:
  FdSwap(int target, int fd) : target_(target) {
    if (target == STDOUT_FILENO) std::fflush(stdout);
    saved_ = ::dup(target);
    ::dup2(fd, target);
  }
  ~FdSwap() {
    if (target_ == STDOUT_FILENO) std::fflush(stdout);
    ::dup2(saved_, target_);
    ::close(saved_);
  }
  FdSwap(const FdSwap&) = delete;
  FdSwap& operator=(const FdSwap&) = delete;

 private:
  int target_;
  int saved_;
};

struct Pipe {
  int r = -1, w = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) r = fds[0], w = fds[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (r >= 0) ::close(r), r = -1;
  }
  void closeWrite() {
    if (w >= 0) ::close(w), w = -1;
  }
  void write(const std::string& s) const { (void)!::write(w, s.data(), s.size()); }
};

// A pseudo-terminal pair of the given size.
struct Pty {
  int master = -1, slave = -1;
  explicit Pty(unsigned short cols = 40, unsigned short rows = 12) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(master);
    ::unlockpt(master);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize ws{rows, cols, 0, 0};
    ::ioctl(slave, TIOCSWINSZ, &ws);
  }
  ~Pty() {
    closeMaster();
    if (slave >= 0) ::close(slave);
  }
  void closeMaster() {
    if (master >= 0) ::close(master), master = -1;
  }
  // Everything the program wrote to the terminal so far.
  std::string drain() const {
    std::string out;
    const int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::fcntl(master, F_SETFL, flags);
    return out;
  }
};

// Sets (or, with std::nullopt, unsets) environment variables until the scope
// ends.
class EnvScope {
 public:
  EnvScope(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = ::getenv(name);
      saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The characters of row y.
inline std::string canvasRow(const deskCanvas& c, int y) {
  std::string out;
  for (int x = 0; x < c.w; ++x) out += c.text(x, y);
  return out;
}

// One letter per cell of row y naming its style role: g bg, p panel, r rail,
// m muted, a accent, s selected, h shadow, ? anything else. Roles that share
// a style (bg, rail and muted in the basic palette) report the first match.
inline std::string canvasRoles(const deskCanvas& c, int y) {
  std::string out;
  for (int x = 0; x < c.w; ++x) {
    const std::string& st = c.styleOf(c.at(x, y));
    out += st == c.bg         ? 'g'
           : st == c.panel    ? 'p'
           : st == c.rail     ? 'r'
           : st == c.muted    ? 'm'
           : st == c.accent   ? 'a'
           : st == c.selected ? 's'
           : st == c.shadow   ? 'h'
                              : '?';
  }
  return out;
}

}  // namespace brindle::fileserver
