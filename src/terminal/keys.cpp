#include "terminal/keys.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "terminal/term.h"

namespace {

constexpr int kKeyWaitMs = 120;
// Long enough for the bytes of one key press to arrive together, short enough
// that a lone Escape feels immediate.
constexpr int kSequenceWaitMs = 25;
constexpr int kMaxSequenceBytes = 16;

bool readByte(unsigned char& b) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &b, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// The sequence goes on after `b`, the byte just appended to `s`.
bool sequenceContinues(const std::string& s, unsigned char b) {
  if (s.size() == 2) return b == '[' || b == 'O';
  if (s == "\033[[") return true;  // the Linux console's function-key prefix
  return b < 0x40 || b > 0x7E;     // parameter and intermediate bytes
}

}  // namespace

std::string decodeKey(std::string_view seq) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"\033[A", "up"},     {"\033OA", "up"},     {"\033[B", "down"},   {"\033OB", "down"},
      {"\033[C", "right"},  {"\033OC", "right"},  {"\033[D", "left"},   {"\033OD", "left"},
      {"\033[H", "home"},   {"\033OH", "home"},   {"\033[1~", "home"},  {"\033[7~", "home"},
      {"\033[F", "end"},    {"\033OF", "end"},    {"\033[4~", "end"},   {"\033[8~", "end"},
      {"\033OP", "f1"},     {"\033[11~", "f1"},   {"\033[[A", "f1"},    {"\033[20~", "f9"},
      {"\033[21~", "f10"},
  };
  for (const auto& [s, name] : kNames) {
    if (s == seq) return std::string(name);
  }
  return std::string(seq);
}

KeyRead readKey() {
  if (!readable(kKeyWaitMs)) return {};
  unsigned char b;
  if (!readByte(b)) return {"q", true};
  std::string s(1, static_cast<char>(b));
  if (b >= 0x80) {
    int len = 1;
    if ((b & 0xE0) == 0xC0) {
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
    }
    while (static_cast<int>(s.size()) < len && readByte(b)) s.push_back(static_cast<char>(b));
    return {s, false};
  }
  if (b != 0x1B) return {s, false};
  for (int i = 0; i < kMaxSequenceBytes; ++i) {
    if (!readable(kSequenceWaitMs) || !readByte(b)) break;
    s.push_back(static_cast<char>(b));
    if (!sequenceContinues(s, b)) break;
  }
  return {decodeKey(s), false};
}

std::string key() { return readKey().key; }
