#include "terminal/term.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>

#include "common/files.h"
#include "common/utf8.h"
#include "host/paths.h"

namespace brindle::fileserver {

namespace {

// Writes all of `data` to `fd`, waiting (at most `waitMs` each time, -1 for no
// limit) for a non-blocking descriptor to take more. Async-signal-safe.
void writeAll(int fd, const char* data, size_t size, int waitMs) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, waitMs);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
      continue;
    }
    return;
  }
}

// What puts the terminal back when the process is ended by a signal or by
// std::terminate while a view has it: the attributes saved on entry, set
// before `active` is, and the signals that end a process from outside.
termios savedAttrs{};
volatile sig_atomic_t active = 0;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction previousActions[std::size(kEndingSignals)];
bool handled[std::size(kEndingSignals)];
std::terminate_handler previousTerminate = nullptr;

// Bracketed paste off, display attributes reset, cursor shown, main screen.
constexpr char kEmergencyLeave[] = "\033[?2004l\033[0m\033[?25h\033[?1049l";

// Only async-signal-safe calls: the terminal may be gone (a hang-up), so
// every step is allowed to fail and output waits at most briefly.
void restoreNow() {
  if (active == 0) return;
  active = 0;
  (void)::ioctl(STDIN_FILENO, TCSETS, &savedAttrs);
  writeAll(STDOUT_FILENO, kEmergencyLeave, sizeof kEmergencyLeave - 1, 200);
}

// Restores the terminal, then lets the signal end the process as it would
// have without the handler, so that the exit status is the signal's.
void onEndingSignal(int sig) {
  restoreNow();
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

void onTerminate() {
  restoreNow();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void armRestore(const termios& attrs) {
  savedAttrs = attrs;
  active = 1;
  if (previousTerminate == nullptr) previousTerminate = std::set_terminate(onTerminate);
  struct sigaction act{};
  act.sa_handler = onEndingSignal;
  sigemptyset(&act.sa_mask);
  for (int sig : kEndingSignals) sigaddset(&act.sa_mask, sig);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    handled[i] = false;
    if (::sigaction(kEndingSignals[i], nullptr, &previousActions[i]) != 0) continue;
    // A signal the process was told to ignore (nohup, a background job) stays
    // ignored.
    if (previousActions[i].sa_handler == SIG_IGN) continue;
    handled[i] = ::sigaction(kEndingSignals[i], &act, nullptr) == 0;
  }
}

void disarmRestore() {
  active = 0;
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (handled[i]) ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    handled[i] = false;
  }
}

}  // namespace

Status ioctl(unsigned long request, void* ptr) {
  if (::ioctl(STDIN_FILENO, request, ptr) != 0) return fail(systemError("", errno));
  return ok();
}

Status nativeTerm::enter() {
  termios outputState{};
  if (::ioctl(STDOUT_FILENO, TCGETS, &outputState) != 0) return fail("standard output must be a terminal");
  if (auto s = ioctl(TCGETS, &old); !s) return fail(Error::wrap("a terminal is required: ", s.error()));
  termios next = old;
  next.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  next.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  next.c_cc[VTIME] = 0;
  next.c_cc[VMIN] = 1;
  armRestore(old);
  if (auto s = ioctl(TCSETS, &next); !s) {
    disarmRestore();
    return s;
  }
  raw = true;
  writeTerminal("\033[?1049h\033[?25l");
  return ok();
}

void nativeTerm::leave() {
  if (!raw) return;
  (void)ioctl(TCSETS, &old);
  writeTerminal("\033[0m\033[?25h\033[?1049l");
  // Only now: a signal that arrives during the lines above restores again.
  disarmRestore();
  raw = false;
}

std::pair<int, int> size() {
  winsize ws{};
  if (ioctl(TIOCGWINSZ, &ws) && ws.ws_col != 0) return {ws.ws_col, ws.ws_row};
  return {80, 24};
}

bool readable(int ms) {
  const int fd = STDIN_FILENO;
  if (fd >= FD_SETSIZE) return false;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  if (ms < 0) ms = 0;
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  return ::select(fd + 1, &set, nullptr, nullptr, &tv) > 0;
}

std::string env(std::string_view name, std::string_view fallback) {
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr || *v == '\0') return std::string(fallback);
  return v;
}

bool colourEnabled() {
  if (!env("NO_COLOR").empty()) return false;
  if (env("TERM") == "dumb") return false;
  // The banner component's settings decide for the whole product; only the
  // monochrome marker matters here, wherever it appears in the file.
  const auto banner = readFile(env("BRINDLE_BANNER_CONF", paths::kBannerConf));
  if (banner && banner->find("COLOURS=monochrome") != std::string::npos) return false;
  return true;
}

GlyphSet lineGlyphs() { return {"\u2500", "\u2502", "\u25B8"}; }
GlyphSet asciiGlyphs() { return {"-", "|", ">"}; }

GlyphSet glyphs() {
  if (env("BRINDLE_ASCII") == "1") return asciiGlyphs();
  std::string locale = env("LC_ALL");
  if (locale.empty()) locale = env("LC_CTYPE");
  if (locale.empty()) locale = env("LANG");
  locale = asciiUpper(locale);
  if (locale.find("UTF-8") != std::string::npos || locale.find("UTF8") != std::string::npos) return lineGlyphs();
  return asciiGlyphs();
}

void writeTerminal(std::string_view data) {
  // Text written earlier through stdio must reach the terminal first.
  std::fflush(stdout);
  // A terminal left in non-blocking mode refuses part of a large frame; wait
  // until it takes the rest rather than leave the frame half drawn.
  writeAll(STDOUT_FILENO, data.data(), data.size(), -1);
}

}  // namespace brindle::fileserver
