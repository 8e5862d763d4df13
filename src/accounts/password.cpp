#include "accounts/password.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "common/output.h"
#include "common/process.h"
#include "common/utf8.h"

namespace brindle::fileserver {

namespace {

constexpr size_t kMinLength = 8;
// smbpasswd -s reads each entry into a buffer of 256 bytes that also holds
// the line end; a longer entry is split and never stored.
constexpr size_t kMaxBytes = 254;

// Control characters other than the tab: a NUL ends the text that smbpasswd
// stores, and none of them can be typed at a client's login prompt.
bool isControlChar(char32_t c) { return c != '\t' && (c < 0x20 || (c >= 0x7F && c <= 0x9F)); }

// Runs a terminal tool on our own standard input, so it acts on our terminal.
Status onStdin(const std::vector<std::string>& argv) {
  RunOptions options;
  options.input = RunOptions::Input::Inherit;
  return runProgram(argv, options).status;
}

void prompt(std::string_view text) {
  writeErr(text);
  std::fflush(stderr);
}

// Turns terminal echo back on when it goes out of scope, on every way out.
class EchoGuard {
 public:
  EchoGuard() = default;
  EchoGuard(const EchoGuard&) = delete;
  EchoGuard& operator=(const EchoGuard&) = delete;
  ~EchoGuard() { (void)onStdin({"stty", "echo"}); }
};

}  // namespace

std::string readInputLine(int fd) {
  // One byte at a time, so nothing after the line is taken from a shared
  // input.
  std::string line;
  char c;
  while (true) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.push_back(c);
    if (c == '\n') break;
  }
  return line;
}

std::string trimLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

Result<std::string> checkPassword(const std::string& first, const std::string& second) {
  if (first != second || codePointCount(first) < kMinLength) {
    return fail("passwords must match and contain at least 8 characters");
  }
  // Samba hashes the password as UTF-16; what does not convert, or stops at a
  // NUL, would be stored as some other password than the one typed.
  for (size_t pos = 0; pos < first.size();) {
    bool valid;
    const char32_t c = decodeUtf8At(first, pos, &valid);
    if (!valid) return fail("passwords must be valid UTF-8 text");
    if (isControlChar(c)) return fail("passwords must not contain a NUL or other control character");
  }
  if (first.size() > kMaxBytes) return fail("passwords must not be longer than 254 bytes");
  return first;
}

Result<std::string> password() {
  struct stat st;
  if (::fstat(0, &st) != 0) return fail(systemError("standard input", errno));
  const bool terminal = S_ISCHR(st.st_mode) && onStdin({"test", "-t", "0"});

  std::optional<EchoGuard> echo;
  if (terminal) {
    if (auto off = onStdin({"stty", "-echo"}); !off) return fail(off.error());
    echo.emplace();
    prompt("New Samba password: ");
  }
  std::string first = readInputLine(0);
  if (terminal) prompt("\nRepeat: ");
  std::string second = readInputLine(0);
  if (terminal) prompt("\n");

  first = trimLineEnd(std::move(first));
  second = trimLineEnd(std::move(second));
  // A script may send the password once.
  if (!terminal && second.empty()) second = first;
  return checkPassword(first, second);
}

Status smbPassword(const std::string& user, const std::string& value, bool add) {
  std::vector<std::string> argv{"smbpasswd", "-s"};
  if (add) argv.push_back("-a");
  argv.push_back(user);
  RunOptions options;
  options.input = RunOptions::Input::Bytes;
  options.inputBytes = value + "\n" + value + "\n";
  const RunResult r = runProgram(argv, options);
  if (!r.status) return fail(Error::wrap("smbpasswd failed for " + user + ": ", r.status.error()));
  if (!add) return ok();
  return fsCommand("smbpasswd", {"-e", user});
}

}  // namespace brindle::fileserver
