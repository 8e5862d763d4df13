#include "terminal/term.h"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/files.h"
#include "common/paths.h"
#include "common/utf8.h"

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
  if (auto s = ioctl(TCSETS, &next); !s) return s;
  raw = true;
  writeTerminal("\033[?1049h\033[?25l");
  return ok();
}

void nativeTerm::leave() {
  if (!raw) return;
  (void)ioctl(TCSETS, &old);
  writeTerminal("\033[0m\033[?25h\033[?1049l");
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

glyphSet lineGlyphs() { return {"\u2500", "\u2502", "\u25B8"}; }
glyphSet asciiGlyphs() { return {"-", "|", ">"}; }

glyphSet glyphs() {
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
  while (!data.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.remove_prefix(static_cast<size_t>(n));
  }
}
