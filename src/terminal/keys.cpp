#include "terminal/keys.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "terminal/term.h"

namespace brindle::fileserver {

namespace {

constexpr int kMaxSequenceBytes = 16;

enum class ByteRead { Got, None, Ended };

// A byte read ahead that belongs to the next key.
int pendingByte = -1;

// Reads one byte that the descriptor has reported ready. None when the read
// would block after all (another reader took the byte, or the descriptor is
// non-blocking); Ended at end of input or a read error.
ByteRead readByte(unsigned char& b) {
  if (pendingByte >= 0) {
    b = static_cast<unsigned char>(pendingByte);
    pendingByte = -1;
    return ByteRead::Got;
  }
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &b, 1);
    if (n == 1) return ByteRead::Got;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ByteRead::None;
    return ByteRead::Ended;
  }
}

// The next byte if it arrives within `ms` milliseconds.
bool nextByte(int ms, unsigned char& b) {
  if (pendingByte < 0 && !readable(ms)) return false;
  return readByte(b) == ByteRead::Got;
}

// The length of the UTF-8 sequence that `lead` starts; 1 for a byte that
// cannot start one.
size_t sequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// The sequence goes on after `b`, the byte just appended to `s`.
bool isSequenceUnfinished(const std::string& s, unsigned char b) {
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

KeyRead readKey(KeyWaits waits) {
  if (pendingByte < 0 && !readable(waits.keyMs)) return {};
  unsigned char b;
  switch (readByte(b)) {
    case ByteRead::Got:
      break;
    case ByteRead::None:
      return {};
    case ByteRead::Ended:
      return {"q", true};
  }
  std::string s(1, static_cast<char>(b));
  if (b >= 0x80) {
    // Continuation bytes come with the same short wait as the bytes of an
    // escape sequence: a stray byte (a Latin-1 letter, an 8-bit Alt key) must
    // not swallow the keys typed after it. A byte that does not continue the
    // character is kept for the next key.
    const size_t len = sequenceLength(b);
    while (s.size() < len && nextByte(waits.sequenceMs, b)) {
      if ((b & 0xC0) != 0x80) {
        pendingByte = b;
        break;
      }
      s.push_back(static_cast<char>(b));
    }
    return {s, false};
  }
  if (b != 0x1B) return {s, false};
  for (int i = 0; i < kMaxSequenceBytes; ++i) {
    if (!nextByte(waits.sequenceMs, b)) break;
    s.push_back(static_cast<char>(b));
    if (!isSequenceUnfinished(s, b)) break;
  }
  return {decodeKey(s), false};
}

std::string key() { return readKey().key; }

}  // namespace brindle::fileserver
